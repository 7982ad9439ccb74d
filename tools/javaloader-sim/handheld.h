// The simulated handheld of the tool stand-in: its modules, kept in a
// state folder between runs.
//
// State folder: the setting JAVALOADER_SIM_DIR, else "javaloader-sim" in
// the platform's device folder. In it:
//   modules    one module per line: name, version, size in bytes (blanks
//              between); made with a few system and other modules when
//              missing
//   cod/       the files of loaded modules, by name
//   password   when present, the handheld's password (first line)
//   fault      when present, a fault mode (first word; see main.cpp)
//   pid        written by the "hang" fault mode: the tool's process id
//   calls      one line per run: the arguments the tool was given, each in
//              square brackets, so that a test reads back exactly what
//              reached the tool
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace jlsim {

struct Module {
    std::string name;  // UTF-8, as file names are
    std::string version;
    std::uint32_t size = 0;
};

class Handheld {
public:
    explicit Handheld(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return m_folder; }
    // Reads the modules, creating the starting set when there is none.
    bool Load();
    bool Save() const;

    std::vector<Module>& Modules() { return m_modules; }
    Module* Find(const std::string& name);
    std::filesystem::path CodFile(const std::string& name) const;

    std::optional<std::string> Password() const;
    std::string Fault() const;

private:
    std::optional<std::string> FirstLine(const char* file) const;

    std::filesystem::path m_folder;
    std::vector<Module> m_modules;
};

std::filesystem::path StateFolder();

}  // namespace jlsim
