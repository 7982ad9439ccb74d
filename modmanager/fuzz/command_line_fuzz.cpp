// Fuzz target: the tool's command lines, split back as the tool's run time
// splits them.
//
// The first byte picks the ANSI code page (1252, 936 or 950); the rest, cut
// at zero bytes, is the tool's path, the password, a folder, and module
// names. Every line is built as the device operations build it and split
// with the platform's splitter. What a builder accepts must reach the tool
// as exactly the arguments meant, and a builder may refuse only what no
// line of this form can deliver: a double quote in a path or password, an
// empty module name or one with a blank or tab, and a text ending in a lead
// byte with nothing behind it, which would take the next byte of the line
// as its second half.

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "modmanager/command_line.h"
#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/process/process.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

using Args = std::vector<std::string>;

constexpr LCID kLocales[] = {0x0409, 0x0804, 0x0404};

bool EndsInLoneLeadByte(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (plat::IsDBCSLeadByte(static_cast<BYTE>(s[i]))) {
            if (i + 1 == s.size())
                return true;
            ++i;
        }
    }
    return false;
}

bool HasQuote(const std::string& s) {
    return s.find('"') != std::string::npos;
}

Args Split(const CString& line) {
    return plat::SplitCommandLine(line.GetString());
}

Args Concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    plat::SetDeviceLocaleOverride(kLocales[data[0] % 3]);
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(std::max<size_t>(parts.size(), 3));
    const std::string& tool = parts[0];
    const std::string& password = parts[1];
    const std::string& folder = parts[2];
    const std::vector<std::string> names(parts.begin() + 3, parts.end());

    const CString head = ToolCommandHead(tool.c_str());
    if (HasQuote(tool) || EndsInLoneLeadByte(tool)) {
        FUZZ_CHECK(head.IsEmpty());
        return 0;
    }
    CString dir = head;
    AppendDirOperation(dir);
    FUZZ_CHECK(Split(dir) == (Args{tool, "-u", "dir"}));

    CString withPassword = head;
    const PasswordOption option = AppendPasswordOption(withPassword, password.c_str());
    Args front{tool};
    if (password.empty()) {
        FUZZ_CHECK(option == PASSWORD_NOT_GIVEN && withPassword == head);
    } else if (HasQuote(password) || EndsInLoneLeadByte(password)) {
        FUZZ_CHECK(option == PASSWORD_REFUSED && withPassword == head);
    } else {
        FUZZ_CHECK(option == PASSWORD_APPENDED);
        front.push_back("-w" + password);
    }

    CString erase = withPassword, save = withPassword, load = withPassword;
    AppendEraseOperation(erase);
    AppendSaveOperation(save);
    AppendLoadOperation(load);
    Args names_, paths;
    for (const std::string& name : names) {
        const bool plain = !name.empty() && name.find_first_of(" \t\"") == std::string::npos &&
                           !EndsInLoneLeadByte(name);
        const bool inErase = AppendModuleName(erase, name.c_str());
        FUZZ_CHECK(AppendModuleName(save, name.c_str()) == inErase);
        FUZZ_CHECK(inErase == plain);
        if (inErase)
            names_.push_back(name);

        ModuleInfo record{};
        record.strFolder = folder.c_str();
        record.strName = name.c_str();
        const CString before = load;
        if (AppendLoadPath(load, record)) {
            const std::string line = load.GetString();
            // The path as written: between the quotes that end the line.
            const size_t open = before.GetLength() + 1;
            paths.push_back(line.substr(open, line.size() - open - 2));
            FUZZ_CHECK(paths.back().compare(0, folder.size() + name.size(), folder + name) == 0);
        } else {
            FUZZ_CHECK(HasQuote(folder + name) && load == before);
        }
    }
    FUZZ_CHECK(Split(erase) == Concat(Concat(front, {"-u", "erase", "-f"}), names_));
    FUZZ_CHECK(Split(save) == Concat(Concat(front, {"-u", "save"}), names_));
    FUZZ_CHECK(Split(load) == Concat(Concat(front, {"-u", "load"}), paths));

    CString shot = withPassword;
    const std::time_t now = 1700000000 + std::time_t(data[0]) * 86399;
    if (AppendScreenshotOperation(shot, folder.c_str(), now)) {
        const Args args = Split(shot);
        FUZZ_CHECK(args.size() == front.size() + 3);
        FUZZ_CHECK(Args(args.begin(), args.begin() + long(front.size()) + 2) ==
                   Concat(front, {"-u", "screenshot"}));
        const std::string& path = args.back();
        FUZZ_CHECK(path.size() == folder.size() + 18 &&
                   path.compare(0, folder.size(), folder) == 0);
        FUZZ_CHECK(path.substr(path.size() - 4) == ".bmp");
    } else {
        FUZZ_CHECK(HasQuote(folder) && shot == withPassword);
    }
    return 0;
}
