// What the module manager's dialog tests share: a headless screen, the
// program's application object, a simulated handheld of their own (the tool
// stand-in's state folder) and ways to read back what the tool was given,
// what the handheld holds and what the list shows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modmanager/brantel_app.h"
#include "modmanager/brantel_dlg.h"
#include "platform/controls/message_box.h"
#include "platform/testing/modal_script.h"
#include "platform/testing/test_interface.h"

namespace brantel_test {

namespace fs = std::filesystem;

// One row of the list as the user sees it.
struct Row {
    std::string name, version, size, installed;
    bool checked = false;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.name << ", " << r.version << ", " << r.size << ", " << r.installed
               << (r.checked ? ", checked}" : "}");
}

class BrantelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "brantel-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        m_state = m_dir / "handheld";
        fs::create_directories(m_state);
        ::setenv("JAVALOADER_SIM_DIR", m_state.c_str(), 1);
        ::setenv("PLAT_DEVICE_DIR", (m_dir / "device").c_str(), 1);
        ::unsetenv("JAVALOADER_SIM_FAULT");
        m_cwd = fs::current_path();
        g_bPasswordWarned = FALSE;
        ASSERT_TRUE(plat::StartHeadless());
    }
    void TearDown() override {
        plat::SetIdleHook(nullptr);
        plat::RunUntilIdle();
        m_app.m_pMainWnd = nullptr;
        fs::current_path(m_cwd);
        ::unsetenv("JAVALOADER_SIM_DIR");
        fs::remove_all(m_dir);
    }

    // The handheld's modules, as the stand-in keeps them: "name version size".
    void WriteHandheld(const std::vector<std::string>& lines) const {
        std::ofstream out(m_state / "modules", std::ios::trunc);
        for (const auto& l : lines)
            out << l << "\n";
    }
    std::vector<std::string> Handheld() const { return Lines(m_state / "modules"); }
    void SetFault(const char* mode) const { std::ofstream(m_state / "fault") << mode << "\n"; }
    void SetHandheldPassword(const char* password) const {
        std::ofstream(m_state / "password") << password << "\n";
    }
    // Every run of the tool so far, its arguments each in brackets.
    std::vector<std::string> Calls() const { return Lines(m_state / "calls"); }

    // A .cod file of size bytes in a folder of the test's own.
    std::string MakeCod(const std::string& relative, size_t size) const {
        const fs::path p = m_dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'c');
        return p.string();
    }

    static std::vector<Row> Rows(const CBrantelDlg& dlg) {
        std::vector<Row> rows;
        const CListCtrl& list = dlg.m_listModules;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            rows.push_back({list.GetItemText<char>(i, 0).str(), list.GetItemText<char>(i, 1).str(),
                            list.GetItemText<char>(i, 2).str(), list.GetItemText<char>(i, 3).str(),
                            list.GetCheck(i) == TRUE});
        }
        return rows;
    }
    static std::vector<std::string> Names(const CBrantelDlg& dlg) {
        std::vector<std::string> names;
        for (const Row& r : Rows(dlg))
            names.push_back(r.name);
        return names;
    }
    static int RowOf(const CBrantelDlg& dlg, const std::string& name) {
        const std::vector<Row> rows = Rows(dlg);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].name == name)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    static void Mark(CBrantelDlg& dlg, const std::vector<std::string>& names) {
        for (const auto& n : names)
            dlg.m_listModules.SetCheck(RowOf(dlg, n), TRUE);
    }
    static std::string Label(const CBrantelDlg& dlg) {
        CString text;
        dlg.m_staticInstalledSize.GetWindowText(text);
        return text.str();
    }

    // Runs the dialog as the program's main window with the script's steps,
    // then ends it through its close command.
    void Run(CBrantelDlg& dlg, plat::ModalScript& script) {
        m_app.m_pMainWnd = &dlg;
        script.Then("close the dialog", [&] { dlg.SendMessage(WM_CLOSE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(script.Done());
    }

    static std::vector<std::string> Lines(const fs::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }

    CBrantelApp m_app;
    fs::path m_dir;
    fs::path m_state;
    fs::path m_cwd;
};

}  // namespace brantel_test
