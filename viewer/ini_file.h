// CIniFile: reads an 8-bit INI file (config.txt) into an ordered list of
// lines, answers look-ups by section and key, changes one value and
// rewrites the whole file.
//
// One object serves one operation: construct with the path, Load once,
// then GetValue (a read) or SetValue (a write), then destroy. Sections and
// keys compare byte by byte; no code page or locale applies here.
//
// Lines are read in chunks of at most 511 bytes (a longer line becomes
// several lines). A header line starts with "["; a line holding "=" is a
// key line; everything else (blank lines too) is a comment line, stored
// under the key "##", and under the section "###" while no named section
// has begun. Key lines above the first named section are dropped.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// One stored line of the file.
struct IniEntry {
    std::string strSection;
    std::string strKey;
    std::string strValue;
};

class CIniFile {
public:
    explicit CIniFile(const std::string& fileName);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // LoadFile of the object's own path.
    bool Load();
    // Appends the file's lines to the list. False, the list unchanged,
    // when the file cannot be opened for reading and update (missing, or
    // write-protected).
    bool LoadFile(const std::string& fileName);

    // The value of the first entry with this section and key, else "".
    std::string GetValue(const std::string& section, const std::string& key) const;

    // Changes the last entry with this section and key, or inserts one
    // behind the section's last entry, or appends one; then Save. Always
    // true: the outcome of the save is not reported.
    bool SetValue(const std::string& section, const std::string& key, const std::string& value);

    // Rewrites the whole file from the list. The new content goes to a
    // temporary file beside it that replaces the file only once it is
    // completely on disk, so a failed save leaves the old content. In a
    // folder that takes no new files a writable file is rewritten in place.
    // False when the file cannot be written (a write-protected file among
    // them).
    bool Save();

    // Removes one trailing "\n" or "\r", then tests once more.
    static void StripLineEnd(char* line);
    // Drops leading white space of the "C" locale (0x20, 0x09 to 0x0D).
    static std::string TrimLeft(const std::string& s);
    // Drops trailing blanks (0x20) only.
    static std::string TrimRight(const std::string& s);

    const std::vector<IniEntry>& Entries() const { return m_entries; }

private:
    void ParseLine(const std::string& line, std::string& section);
    std::string Render() const;
    bool SaveInPlace(const std::filesystem::path& target);

    std::vector<IniEntry> m_entries;
    std::string m_strFileName;
    FILE* m_fp = nullptr;
};
