// What the main dialog's tests share: a headless screen, the viewer's
// application object, and a folder of their own for config.txt and the
// device's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/test_interface.h"
#include "viewer/config.h"
#include "viewer/kalvon_app.h"
#include "viewer/kalvon_dlg.h"

namespace viewer_test {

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
