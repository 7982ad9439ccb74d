// Fuzz target: config.txt as anyone may have edited it, through the INI
// reader, its look-ups, its writes and its rewrite.
//
// The input is a count of writes (low two bits of the first byte), each
// write three strings of one length byte and the bytes (section, key,
// value), and then the file. Checked:
// - a rewrite and a reload keep the value of every key, unless the file
//   holds what a rewrite reads differently by design (a "##" key line, an
//   indented header, a section named "###");
// - a second rewrite gives the same bytes as the first, unless a line is
//   too long for one read or lines without a section follow a named one
//   (both change again by design);
// - after a write that the file can hold, the reload gives the written
//   value as the last entry of its section and key, and every other key
//   keeps its value.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tools/fuzz-replay/fuzz_check.h"
#include "viewer/fuzz/fuzz_folder.h"
#include "viewer/ini_file.h"

namespace {

const std::string& Path() {
    static const std::string path = fuzzsupport::ScratchFolder() + "/config.txt";
    return path;
}

void WriteBytes(const std::string& bytes) {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string ReadBytes() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Entries = std::vector<IniEntry>;

Entries Load() {
    CIniFile file(Path());
    FUZZ_CHECK(file.Load());
    return file.Entries();
}

std::string ValueOf(const Entries& entries, const std::string& section, const std::string& key) {
    for (const IniEntry& e : entries) {
        if (e.strSection == section && e.strKey == key)
            return e.strValue;
    }
    return std::string();
}

// Whether a rewrite reads back as it stands: no "##" key line whose value
// becomes a key line or a header, no indented header (a comment whose text
// begins with "["), no section named "###", whose lines lose their header.
bool RewritesAsRead(const Entries& entries) {
    for (const IniEntry& e : entries) {
        if (e.strKey == "##") {
            if (e.strValue.find('=') != std::string::npos ||
                (!e.strValue.empty() && e.strValue[0] == '['))
                return false;
        } else if (e.strSection == "###") {
            return false;
        }
    }
    return true;
}

// Whether a rewrite gives the same file again: it reads back as it stands,
// and no lines of "###" (those below a header "[]") follow a named
// section; a rewrite writes those without a header, so that they join the
// section above them.
bool RewritesAsWritten(const Entries& entries) {
    bool named = false;
    for (const IniEntry& e : entries) {
        if (e.strSection != "###")
            named = true;
        else if (named)
            return false;
    }
    return RewritesAsRead(entries);
}

bool IsKey(const IniEntry& e) {
    return e.strKey != "##" && e.strSection != "###";
}

void CheckValuesKept(const Entries& before, const Entries& after,
                     const std::pair<std::string, std::string>* except = nullptr) {
    for (const IniEntry& e : before) {
        if (!IsKey(e) ||
            (except != nullptr && e.strSection == except->first && e.strKey == except->second))
            continue;
        FUZZ_CHECK(ValueOf(after, e.strSection, e.strKey) ==
                   ValueOf(before, e.strSection, e.strKey));
    }
}

// Every line of the text, its line end not counted, fits one 511-byte read.
bool LinesFitOneRead(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t length = end - start;
        if (length > 0 && text[end - 1] == '\r')
            --length;  // read together with its line feed as one line end
        if (length > 510)
            return false;
        start = end + 1;
    }
    return true;
}

bool IsCSpace(char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// A write that a line of the file can hold as it is.
bool FileCanHold(const std::string& section, const std::string& key, const std::string& value) {
    auto plain = [](const std::string& s) {
        return s.find('\n') == std::string::npos && s.find('\0') == std::string::npos;
    };
    return plain(section) && plain(key) && plain(value) && !section.empty() && section != "###" &&
           section.size() <= 508 && key != "##" && key.find('=') == std::string::npos &&
           (key.empty() || (key[0] != '[' && key.back() != ' ')) &&
           (value.empty() || !IsCSpace(value[0])) && key.size() + 1 + value.size() <= 509;
}

struct Write {
    std::string section, key, value;
};

bool TakeString(const uint8_t*& p, const uint8_t* end, std::string& out) {
    if (p >= end)
        return false;
    const size_t wanted = *p++;
    const size_t n = std::min(wanted, size_t(end - p));
    out.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    std::vector<Write> writes(data[0] & 3);
    for (Write& w : writes) {
        if (!TakeString(p, end, w.section) || !TakeString(p, end, w.key) ||
            !TakeString(p, end, w.value))
            return 0;
    }
    WriteBytes(std::string(reinterpret_cast<const char*>(p), size_t(end - p)));

    // Read and rewrite three times over.
    Entries loaded[3];
    std::string written[3];
    for (int round = 0; round < 3; ++round) {
        CIniFile file(Path());
        FUZZ_CHECK(file.Load());
        loaded[round] = file.Entries();
        for (const Write& w : writes)
            FUZZ_CHECK(file.GetValue(w.section, w.key) == ValueOf(loaded[round], w.section, w.key));
        FUZZ_CHECK(file.Save());
        written[round] = ReadBytes();
    }
    for (int round = 0; round < 2; ++round) {
        if (RewritesAsRead(loaded[round]))
            CheckValuesKept(loaded[round], loaded[round + 1]);
    }
    if (RewritesAsWritten(loaded[1]) && LinesFitOneRead(written[1]))
        FUZZ_CHECK(written[2] == written[1]);

    // The writes, each on a fresh object as the viewer makes them.
    for (const Write& w : writes) {
        Entries before;
        {
            CIniFile file(Path());
            FUZZ_CHECK(file.Load());
            before = file.Entries();
            FUZZ_CHECK(file.SetValue(w.section, w.key, w.value));
        }
        if (!RewritesAsRead(before) || !FileCanHold(w.section, w.key, w.value))
            continue;
        const Entries after = Load();
        std::string last;
        bool found = false;
        for (const IniEntry& e : after) {
            if (e.strSection == w.section && e.strKey == w.key) {
                last = e.strValue;
                found = true;
            }
        }
        FUZZ_CHECK(found && last == w.value);
        const std::pair<std::string, std::string> written_key(w.section, w.key);
        CheckValuesKept(before, after, &written_key);
    }
    return 0;
}
