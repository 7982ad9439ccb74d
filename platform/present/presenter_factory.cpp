// The presenter the settings ask for: PLAT_DISPLAY and PLAT_ZOOM.
#include <cstdlib>

#include "platform/base/settings.h"
#include "platform/present/headless_presenter.h"
#include "platform/present/presenter.h"
#include "platform/present/sdl_presenter.h"

namespace plat {

// Any value other than "headless" gives the SDL presenter, and zoom matters only there.
std::unique_ptr<Presenter> CreatePresenterFromSettings() {
    const std::string kind = Setting("PLAT_DISPLAY").value_or("sdl");
    if (kind == "headless")
        return std::make_unique<HeadlessPresenter>();
    int zoom = 1;
    if (auto z = Setting("PLAT_ZOOM")) {
        zoom = std::atoi(z->c_str());
        // Text without a leading number parses as 0 and so becomes 1, as does 9; "3x" counts as 3.
        if (zoom < 1 || zoom > 8)
            zoom = 1;
    }
    return CreateSdlPresenter(zoom);
}

}  // namespace plat
