// The demo's helper (scripts/demo). It runs from the demo's own program
// folder, beside a copy of the viewer and its config.txt, with the demo's
// device folder in PLAT_DEVICE_DIR, so that nothing of the user's is read
// or written.
//
//   kalvon_demo store-server ADDRESS PORT USER CHANNEL < password
//       writes the server into the config.txt of its folder, the password
//       (one line on standard input, so that it shows in no process list)
//       in its protected form, as the viewer stores them when it is left
//   kalvon_demo fit-zoom WIDTH HEIGHT
//       prints the largest zoom (1 to 8) at which a device screen of that
//       size fits the desktop; exits with 1 when no window can be opened
//   kalvon_demo play-headless SHOT.png
//       the demo's session without a display: the viewer's main dialog,
//       Play pressed, live video awaited, the device screen saved as PNG
//   kalvon_demo soak --csv FILE --port PORT ...
//       the same session kept going under load and sampled (soak.h)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "platform/base/code_page.h"
#include "platform/testing/test_interface.h"
#include "tools/demo/demo_session.h"
#include "tools/demo/soak.h"
#include "video/video_atom.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"
#include "viewer/skin_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;

int Usage() {
    std::fprintf(stderr,
                 "usage: kalvon_demo store-server ADDRESS PORT USER CHANNEL < password\n"
                 "       kalvon_demo fit-zoom WIDTH HEIGHT\n"
                 "       kalvon_demo play-headless SHOT.png\n"
                 "       kalvon_demo soak --csv FILE --port PORT ...\n");
    return 2;
}

CString Wide(const char* text) {
    return CString(plat::Utf8ToWide(text));
}

int StoreServer(char** argv) {
    std::string password;
    std::getline(std::cin, password);
    // The main dialog's own saving, as when the user leaves it with Yes.
    CKalvonDlg dlg;
    dlg.m_strServerAddress = Wide(argv[0]);
    dlg.m_strServerPort = Wide(argv[1]);
    dlg.m_strServerUser = Wide(argv[2]);
    dlg.m_strServerPassword = Wide(password.c_str());
    dlg.m_nCurChannel = std::atoi(argv[3]);
    dlg.SaveSettings();
    const CString stored = CSkinDialog::ReadConfigString(L"server", L"server_address");
    return stored == Wide(argv[0]) ? 0 : 1;
}

int FitZoom(int width, int height) {
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    // Without a display SDL falls back on a driver that shows nothing, as
    // the viewer's presenter knows.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0) {
        SDL_Quit();
        return 1;
    }
    SDL_DisplayMode mode;
    SDL_Rect usable;
    int zoom = 0;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            usable = SDL_Rect{0, 0, mode.w, mode.h};
        }
        // Room for the window's frame and title.
        zoom = std::min((usable.w - 16) / width, (usable.h - 48) / height);
    }
    SDL_Quit();
    std::printf("%d\n", std::max(1, std::min(8, zoom)));
    return 0;
}

// Live video is on the screen once the video window shows something other
// than the black it is painted with.
bool PictureShown(const CKalvonDlg& dlg) {
    if (!dlg.m_bVideoReceived || dlg.m_pVideo == nullptr) {
        return false;
    }
    CRect rc;
    dlg.m_pVideo->GetClientRect(&rc);
    dlg.m_pVideo->ClientToScreen(&rc);
    int lit = 0;
    for (int i = 1; i < 8; ++i) {
        for (int j = 1; j < 8; ++j) {
            lit += plat::ReadPixel(rc.left + i * rc.Width() / 8, rc.top + j * rc.Height() / 8) != 0;
        }
    }
    return lit > 24;
}

int PlayHeadless(const char* shot) {
    if (!plat::StartHeadless()) {
        std::fprintf(stderr, "kalvon_demo: the headless screen cannot be started\n");
        return 1;
    }
    CKalvonApp app;
    CKalvonDlg dlg;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown{};
    demo::RealTimeClock clock;
    bool pressed = false, saved = false;
    // Each idle moment of the dialog's loop: the timers follow real time,
    // Play is tapped once, and the screen is saved a moment after the
    // first picture.
    plat::SetIdleHook([&] {
        clock.Follow();
        const Clock::time_point now = Clock::now();
        if (!pressed) {
            demo::TapMiddle(*dlg.GetDlgItem(IDC_PLAY));
            pressed = true;
        } else if (shown == Clock::time_point{} && PictureShown(dlg)) {
            shown = now;
        } else if (shown != Clock::time_point{} && now - shown > std::chrono::milliseconds(500)) {
            saved = plat::SaveScreenImage(shot);
            dlg.EndDialog(IDCANCEL);
        } else if (now - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "kalvon_demo: no live video within 30 s\n");
            dlg.EndDialog(IDCANCEL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    dlg.DoModal();
    plat::SetIdleHook(nullptr);
    if (!saved) {
        return 1;
    }
    std::printf("%s\n", shot);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "store-server" && argc == 6) {
        return StoreServer(argv + 2);
    }
    if (command == "fit-zoom" && argc == 4) {
        return FitZoom(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (command == "play-headless" && argc == 3) {
        return PlayHeadless(argv[2]);
    }
    if (command == "soak") {
        return Soak(argc - 2, argv + 2);
    }
    return Usage();
}
