#include "modmanager/dir_output.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "modmanager/crt_number.h"

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

// The order that inserting the rows one by one gives, each at the lower
// bound of its name in front of equal names: by name, and among equal names
// the later row first. Reached by one stable sort of the rows taken last to
// first, rather than by shifting the array for every row.
void OrderAsInserted(ModuleArray& rows) {
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const ModuleInfo& a, const ModuleInfo& b) {
        return ModuleNameLess(a, b.strName);
    });
}

}  // namespace

void ParseDirOutput(const char* text, ModuleArray& modules, DWORD& installedSize) {
    modules.clear();
    installedSize = 0;
    if (text == nullptr || *text == '\0' || std::strncmp(text, "Failed", 6) == 0) {
        return;
    }
    std::string_view rest(text);
    bool inRows = false;
    while (!rest.empty()) {
        size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);

        std::vector<std::string_view> fields = Fields(line);
        if (fields.empty()) {
            continue;
        }
        if (fields[0].substr(0, 8) == "--------") {
            if (inRows) {
                break;
            }
            inRows = true;
            continue;
        }
        if (!inRows || fields.size() < 3) {
            continue;
        }
        ModuleInfo record;
        record.strName = CString(fields[0]);
        record.strVersion = CString(fields[1]);
        record.dwSize = StrToUL32(std::string(fields[2]).c_str(), nullptr, 0);
        record.bInstalled = TRUE;
        installedSize += record.dwSize;
        modules.push_back(std::move(record));
    }
    OrderAsInserted(modules);
}
