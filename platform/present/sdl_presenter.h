// The presenter of the desktop: an SDL2 window showing the device's screen
// scaled by a whole factor.
//
// The 5-6-5 screen is widened to 8-8-8 by bit replication and scaled on the
// CPU into a texture of the window's own size, so the renderer only copies
// it 1:1 (quick with the software renderer, and exact: a screenshot of the
// window is the screen scaled).
// Only damaged rectangles are scaled and uploaded. The mouse acts as the
// stylus, in device coordinates (window pixels divided by the zoom); F9
// turns the device. When standard output is a pipe, the window's X id is
// printed once as a line "window 0x..." so that a test driving the display
// can find the window.
#pragma once

#include <memory>

#include "platform/present/presenter.h"

namespace plat {

// zoom: window pixels per device pixel (1 or more).
std::unique_ptr<Presenter> CreateSdlPresenter(int zoom);

}  // namespace plat
