// Fuzz target: the tool's output, as the capture hands it to the listing
// parser (no zero byte: the capture drops the rest of a piece at one).
//
// The records must be those of the row lines between the first two dash
// lines, read plainly, in name order with equal names in reverse order of
// their rows, and the installed total their sum modulo 2^32.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "modmanager/crt_number.h"
#include "modmanager/dir_output.h"
#include "platform/base/mbstring.h"
#include "tools/fuzz-replay/fuzz_check.h"

namespace {

struct Row {
    std::string name, version;
    DWORD size;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : line + ' ') {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!field.empty())
                fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    return fields;
}

std::vector<Row> Rows(const std::string& text) {
    std::vector<Row> rows;
    if (text.compare(0, 6, "Failed") == 0)
        return rows;
    int dashLines = 0;
    size_t start = 0;
    while (start < text.size() && dashLines < 2) {
        size_t end = std::min(text.find('\n', start), text.size());
        const std::vector<std::string> f = Fields(text.substr(start, end - start));
        start = end + 1;
        if (f.empty())
            continue;
        if (f[0].compare(0, 8, "--------") == 0)
            ++dashLines;
        else if (dashLines == 1 && f.size() >= 3)
            rows.push_back({f[0], f[1], StrToUL32(f[2].c_str(), nullptr, 0)});
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data),
                           std::find(data, data + size, 0) - data);
    ModuleArray modules(2);
    DWORD installed = 12345;
    ParseDirOutput(text.c_str(), modules, installed);

    std::vector<Row> expected = Rows(text);
    std::reverse(expected.begin(), expected.end());
    std::stable_sort(expected.begin(), expected.end(), [](const Row& a, const Row& b) {
        return _stricmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    FUZZ_CHECK(modules.size() == expected.size());
    DWORD total = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        const ModuleInfo& m = modules[i];
        FUZZ_CHECK(std::string(m.strName.GetString()) == expected[i].name);
        FUZZ_CHECK(std::string(m.strVersion.GetString()) == expected[i].version);
        FUZZ_CHECK(m.dwSize == expected[i].size);
        FUZZ_CHECK(m.bInstalled && m.strFolder.IsEmpty());
        total += m.dwSize;
    }
    FUZZ_CHECK(installed == total);
    return 0;
}
