// Fuzz target: the splitter that stands for the tool's run time, on any
// command line.
//
// The first byte picks the ANSI code page (1252, 936 or 950); the rest is a
// command line. Its arguments, quoted again as the run time's rules want
// (each in double quotes, a backslash doubled before a quote, a quote
// escaped), must split back into the same arguments. An argument ending in
// a lead byte alone cannot be quoted at all: it stands only at the end of a
// line, and such lines are passed over.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/code_page.h"
#include "platform/base/device_locale.h"
#include "platform/process/process.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

constexpr LCID kLocales[] = {0x0409, 0x0804, 0x0404};

// Appends one argument in quotes; false when it ends in a lead byte alone.
bool AppendQuoted(std::string& line, const std::string& arg) {
    line += '"';
    size_t backslashes = 0;
    for (size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i];
        if (plat::IsDBCSLeadByte(static_cast<BYTE>(c))) {
            if (i + 1 == arg.size())
                return false;
            line.append({c, arg[++i]});
            backslashes = 0;
        } else if (c == '\\') {
            line += c;
            ++backslashes;
        } else if (c == '"') {
            line.append(backslashes + 1, '\\');
            line += '"';
            backslashes = 0;
        } else {
            line += c;
            backslashes = 0;
        }
    }
    line.append(backslashes, '\\');
    line += '"';
    return true;
}

// The program's name has no escapes: quotes only group, and it cannot hold
// one but as the second half of a double-byte character.
bool AppendProgram(std::string& line, const std::string& program) {
    line += '"';
    for (size_t i = 0; i < program.size(); ++i) {
        if (plat::IsDBCSLeadByte(static_cast<BYTE>(program[i]))) {
            if (i + 1 == program.size())
                return false;
            ++i;
        }
    }
    line += program;
    line += '"';
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    plat::SetDeviceLocaleOverride(kLocales[data[0] % 3]);
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> args = plat::SplitCommandLine(line);
    FUZZ_CHECK(!args.empty());
    std::string again;
    if (!AppendProgram(again, args[0]))
        return 0;
    for (size_t i = 1; i < args.size(); ++i) {
        again += ' ';
        if (!AppendQuoted(again, args[i]))
            return 0;
    }
    FUZZ_CHECK(plat::SplitCommandLine(again) == args);
    return 0;
}
