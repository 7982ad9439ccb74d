// JavaLoader.exe stand-in: a command-line tool that keeps a simulated
// handheld (handheld.h) and accepts the command lines the module manager
// builds:
//   [-w<password>] -u dir
//   [-w<password>] -u load <file.cod>...
//   [-w<password>] -u erase [-f] <module>...
//   [-w<password>] -u save <module>...          (files <module>.cod into the current folder)
//   [-w<password>] -u screenshot <file.bmp>     (a 24-bit BMP of the handheld's screen)
// A handheld with a password asks for it on standard input when none is
// given; erase without -f asks for a confirmation the same way. Every
// change is all or nothing.
//
// Exit codes: 0 success, 1 the operation failed (missing file or module,
// unwritable output), 2 a command line it does not accept, 3 the
// "exit-code" fault, 4 no password given, 5 a wrong password.
//
// Fault modes, from the setting JAVALOADER_SIM_FAULT or else the first
// word of the file "fault" in the state folder:
//   garbage    dir prints bytes that are no listing
//   zero-byte  dir writes its first 4,095 bytes in one chunk holding a zero
//              byte after the first row, the rest of the rows behind it
//   no-dash    dir prints its rows without the two dash lines
//   exit-code  every command prints as usual, changes nothing and exits 3
//   hang       every command prints one line, writes its process id to
//              "pid" in the state folder and waits until it is killed
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "handheld.h"
#include "platform/base/code_page.h"

namespace fs = std::filesystem;
using jlsim::Handheld;
using jlsim::Module;

namespace {

const char kDash[] = "------------------------------------------------------------\n";

// The listing is written in the ANSI code page, as the desktop tool does.
std::string Ansi(const std::string& utf8) {
    return plat::WideToAnsi(plat::Utf8ToWide(utf8));
}

std::string Row(const Module& m) {
    char line[512];
    std::snprintf(line, sizeof line, "%-32s %-16s %u\n", Ansi(m.name).c_str(), m.version.c_str(),
                  static_cast<unsigned>(m.size));
    return line;
}

void WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

const char kHeader[] =
    "Connected to simulated handheld\nName                             Version          Size\n";

void PrintListing(const std::vector<Module>& modules, const std::string& fault) {
    if (fault == "garbage") {
        std::string junk;
        std::uint32_t x = 2463534242u;
        for (int i = 0; i < 3000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            char c = static_cast<char>(x & 0xFF);
            junk += (c == '\0' || c == '-') ? '#' : c;
        }
        WriteAll(junk);
        return;
    }
    if (fault == "no-dash") {
        std::string out = kHeader;
        for (const auto& m : modules) {
            out += Row(m);
        }
        WriteAll(out);
        return;
    }
    if (fault == "zero-byte") {
        // One chunk of exactly 4,095 bytes (a pipe hands it over whole):
        // the first row, a zero byte, then filler rows that a reader of the
        // chunk as text never sees; the other rows follow in a second write.
        std::string chunk = std::string(kHeader) + kDash;
        size_t first = modules.empty() ? 0 : 1;
        for (size_t i = 0; i < first; ++i) {
            chunk += Row(modules[i]);
        }
        chunk += '\0';
        while (chunk.size() < 4095) {
            chunk += "lost_behind_zero 0.0 1\n";
        }
        chunk.resize(4095);
        chunk.back() = '\n';
        WriteAll(chunk);
        std::string rest;
        for (size_t i = first; i < modules.size(); ++i) {
            rest += Row(modules[i]);
        }
        rest += kDash;
        WriteAll(rest);
        return;
    }
    std::string out = std::string(kHeader) + kDash;
    for (const auto& m : modules) {
        out += Row(m);
    }
    out += kDash;
    out += std::to_string(modules.size()) + " modules\n";
    WriteAll(out);
}

// A question on standard input; the module manager gives the tool none, so
// the answer is the end of the input.
bool Ask(const std::string& question, std::string* answer) {
    std::cout << question << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::cout << "\n";
        return false;
    }
    if (answer != nullptr) {
        *answer = line;
    }
    return true;
}

bool WriteScreenshot(const fs::path& path) {
    const int w = 320, h = 240;
    const int rowBytes = (w * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * h);
    std::vector<unsigned char> file(54 + imageSize, 0);
    auto put16 = [&](size_t at, std::uint32_t v) {
        file[at] = v & 0xFF;
        file[at + 1] = (v >> 8) & 0xFF;
    };
    auto put32 = [&](size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, 54 + imageSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    put16(26, 1);
    put16(28, 24);
    put32(34, imageSize);
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + static_cast<size_t>(y * rowBytes + x * 3);
            file[at] = static_cast<unsigned char>(x * 255 / w);      // blue
            file[at + 1] = static_cast<unsigned char>(y * 255 / h);  // green
            file[at + 2] = 0x40;                                     // red
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out.flush());
}

bool CopyFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

int Load(Handheld& handheld, const std::vector<std::string>& paths, bool commit) {
    if (paths.empty()) {
        std::cout << "Error: no .cod files given\n";
        return 2;
    }
    std::vector<Module> loaded;
    for (const auto& p : paths) {
        fs::path path(p);
        std::string ext = path.extension().string();
        for (auto& c : ext) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::error_code ec;
        if (ext != ".cod" || !fs::is_regular_file(path, ec)) {
            std::cout << "Error: cannot open " << Ansi(p) << "\n";
            return 1;
        }
        Module m;
        m.name = path.stem().string();
        m.version = "1.0.0";
        m.size = static_cast<std::uint32_t>(fs::file_size(path, ec));
        loaded.push_back(m);
    }
    if (!commit) {
        return 0;
    }
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!CopyFile(paths[i], handheld.CodFile(loaded[i].name))) {
            std::cout << "Error: handheld storage full\n";
            return 1;
        }
        if (Module* old = handheld.Find(loaded[i].name)) {
            *old = loaded[i];
        } else {
            handheld.Modules().push_back(loaded[i]);
        }
        std::cout << "Loading " << Ansi(loaded[i].name) << "... done\n";
    }
    return handheld.Save() ? 0 : 1;
}

// The exit code for a list of module names that cannot be acted on (none
// given: 2; one the handheld lacks: 1), or 0 when every name is there.
int CheckNamed(Handheld& handheld, const std::vector<std::string>& names) {
    if (names.empty()) {
        std::cout << "Error: no modules given\n";
        return 2;
    }
    for (const auto& n : names) {
        if (handheld.Find(n) == nullptr) {
            std::cout << "Error: module " << Ansi(n) << " not found\n";
            return 1;
        }
    }
    return 0;
}

int Erase(Handheld& handheld, std::vector<std::string> names, bool commit) {
    bool force = !names.empty() && names.front() == "-f";
    if (force) {
        names.erase(names.begin());
    }
    if (int refused = CheckNamed(handheld, names)) {
        return refused;
    }
    std::string answer;
    if (!force && (!Ask("Erase the modules? (y/n) ", &answer) || answer != "y")) {
        return 1;
    }
    if (!commit) {
        return 0;
    }
    auto& mods = handheld.Modules();
    for (const auto& n : names) {
        for (auto it = mods.begin(); it != mods.end(); ++it) {
            if (it->name == n) {
                mods.erase(it);
                break;
            }
        }
        std::error_code ec;
        fs::remove(handheld.CodFile(n), ec);
        std::cout << "Erasing " << Ansi(n) << "... done\n";
    }
    return handheld.Save() ? 0 : 1;
}

int Save(Handheld& handheld, const std::vector<std::string>& names, bool commit) {
    if (int refused = CheckNamed(handheld, names)) {
        return refused;
    }
    if (!commit) {
        return 0;
    }
    for (const auto& n : names) {
        fs::path target = fs::current_path() / (n + ".cod");
        std::error_code ec;
        if (fs::exists(handheld.CodFile(n), ec)) {
            if (!CopyFile(handheld.CodFile(n), target)) {
                return 1;
            }
        } else {
            // A module the handheld came with: its bytes are made up.
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            std::string blob(handheld.Find(n)->size, '\0');
            for (size_t i = 0; i < blob.size(); ++i) {
                blob[i] = static_cast<char>(i * 31 + n.size());
            }
            out << blob;
            if (!out.flush()) {
                return 1;
            }
        }
        std::cout << "Saving " << Ansi(n) << "... done\n";
    }
    return 0;
}

void RecordCall(const std::vector<std::string>& args) {
    const fs::path folder = jlsim::StateFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string line;
    for (const auto& a : args) {
        line += (line.empty() ? "[" : " [") + a + "]";
    }
    std::ofstream(folder / "calls", std::ios::app) << line << "\n";
}

int Usage() {
    std::cout << "Usage: JavaLoader [-w<password>] -u dir|load|erase|save|screenshot ...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    RecordCall(args);
    std::optional<std::string> password;
    size_t i = 0;
    for (; i < args.size() && args[i] != "-u"; ++i) {
        if (args[i].rfind("-w", 0) == 0) {
            password = args[i].substr(2);
        } else {
            return Usage();
        }
    }
    if (i + 1 >= args.size()) {
        return Usage();
    }
    const std::string command = args[i + 1];
    std::vector<std::string> operands(args.begin() + static_cast<long>(i) + 2, args.end());

    Handheld handheld(jlsim::StateFolder());
    if (!handheld.Load()) {
        std::cout << "Error: no handheld connected\n";
        return 1;
    }
    const std::string fault = handheld.Fault();
    if (fault == "hang") {
        std::cout << "Connecting to simulated handheld..." << std::endl;
        std::ofstream(handheld.Folder() / "pid") << ::getpid() << "\n";
        for (;;) {
            ::pause();
        }
    }
    if (auto expected = handheld.Password()) {
        std::string given;
        if (password) {
            given = *password;
        } else if (!Ask("Enter the handheld's password: ", &given)) {
            std::cout << "Error: password required\n";
            return 4;
        }
        if (given != *expected) {
            std::cout << "Error: invalid password\n";
            return 5;
        }
    }
    const bool commit = fault != "exit-code";
    int result;
    if (command == "dir" && operands.empty()) {
        PrintListing(handheld.Modules(), fault);
        result = 0;
    } else if (command == "load") {
        result = Load(handheld, operands, commit);
    } else if (command == "erase") {
        result = Erase(handheld, operands, commit);
    } else if (command == "save") {
        result = Save(handheld, operands, commit);
    } else if (command == "screenshot" && operands.size() == 1) {
        result = (!commit || WriteScreenshot(operands[0])) ? 0 : 1;
    } else {
        return Usage();
    }
    std::cout.flush();
    return (result == 0 && !commit) ? 3 : result;
}
