// What the viewer's dialog tests share: a headless screen, the viewer's
// application object, a folder of their own for config.txt and the
// device's files, and a few readings of windows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell/shell.h"
#include "platform/testing/test_interface.h"
#include "viewer/config.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"

namespace viewer_test {

// A window's text; empty for a control that is missing.
inline CString TextOf(const CWnd* w) {
    CString text;
    if (w != nullptr) {
        w->GetWindowText(text);
    }
    return text;
}

// A window's rectangle on the screen.
inline CRect ScreenRect(const CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
}

// The worked example of a table for the screen this process runs on (the
// screen size is fixed for a process); null when the table has none.
template <class Example, size_t N>
const Example* ExampleForThisScreen(const Example (&examples)[N]) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    for (const Example& e : examples) {
        if (e.width == w && e.height == h) {
            return &e;
        }
    }
    return nullptr;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (std::filesystem::temp_directory_path() / "viewer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        ::setenv("PLAT_DEVICE_DIR", (m_dir / "device").c_str(), 1);
        SetConfigFolderOverride(CString(m_dir.wstring() + L"/"));
        ASSERT_TRUE(plat::StartHeadless());
    }
    void TearDown() override {
        plat::SetIdleHook(nullptr);
        plat::RunUntilIdle();
        SetConfigFolderOverride(CString());
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path ConfigFile() const { return m_dir / "config.txt"; }
    void WriteConfig(const std::string& text) const {
        std::ofstream(ConfigFile(), std::ios::binary) << text;
    }
    std::string ReadConfig() const {
        std::ifstream in(ConfigFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A control's rectangle in the dialog's client coordinates.
    static CRect ItemRect(const CWnd& dlg, UINT id) {
        CWnd* item = dlg.GetDlgItem(static_cast<int>(id));
        if (item == nullptr) {
            ADD_FAILURE() << "no control " << id;
            return CRect();
        }
        CRect r;
        item->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }

    CKalvonApp m_app;
    std::filesystem::path m_dir;
};

}  // namespace viewer_test
