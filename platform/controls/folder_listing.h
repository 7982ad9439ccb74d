// What the file dialog and the folder browser show of a folder: its
// subfolders and the files that match the filter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plat {

struct FolderEntry {
    std::filesystem::path name;  // as on the disk (UTF-8)
    bool folder = false;
    std::uintmax_t size = 0;  // files only
};

// The subfolders of folder, then (unless foldersOnly) its files that match
// one of the patterns ("*.cod"; "*.*" and "*" match every file), each
// group in the order of the names compared without case. Entries whose
// names begin with "." are not shown, as the desktop hides them. Empty
// when the folder cannot be read. A link counts as what it leads to.
std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder,
                                    const std::vector<std::wstring>& patterns, bool foldersOnly);

// A name against a pattern of "*" and "?", letters compared without case.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern);

// The patterns of a filter's pattern part: "*.cod;*.txt" gives two.
std::vector<std::wstring> SplitPatterns(std::wstring_view patterns);

}  // namespace plat
