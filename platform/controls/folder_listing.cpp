/*
 * Reads one folder from disk and returns its entries, subfolders first and then files, each group
 * sorted by name without regard to case. SplitPatterns turns a filter such as "*.txt;*.md" into
 * single patterns, and ListFolder keeps a file when MatchesPattern accepts it for at least one of
 * them. Folders are not filtered, so a user can still move through them whatever the pattern. A
 * folder that cannot be opened gives an empty list and not an exception.
 */
#include "platform/controls/folder_listing.h"

#include <algorithm>
#include <cwctype>
#include <system_error>

#include "platform/base/code_page.h"

namespace plat {

namespace {

// Works on one character at a time and follows the C locale in force, for sorting and matching
// alike.
wchar_t Fold(wchar_t c) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

bool NameLess(const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return Fold(x) < Fold(y); });
}

}  // namespace

bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
    // Iterative matching with one step back to the last "*": linear in
    // practice, and no recursion on hostile patterns.
    std::size_t n = 0, p = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // The star first stands for nothing, and each later mismatch makes it take one more
            // character. For "a.txt" against "*.txt", "a" fails against ".", so the star takes "a"
            // and the rest matches from the dot on.
            starP = p++;
            starN = n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up here, and stars left at the end can stand for nothing.
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    // "*.*" matches a name without a dot too, as on the desktop.
    return p == pattern.size() || pattern.substr(p) == L".*";
}

std::vector<std::wstring> SplitPatterns(std::wstring_view patterns) {
    std::vector<std::wstring> out;
    std::size_t start = 0;
    // The last part ends at the text's size, so start then moves past it and the loop stops.
    // "*.txt; *.md;" gives "*.txt" and "*.md", and the empty part after the last semicolon is
    // dropped.
    while (start <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(L';', start), patterns.size());
        std::wstring one(patterns.substr(start, end - start));
        // For a part of blanks alone the search finds nothing and the erase clears it all; the
        // next line then works on an empty text without harm.
        one.erase(0, one.find_first_not_of(L' '));
        one.erase(one.find_last_not_of(L' ') + 1);
        if (!one.empty()) {
            out.push_back(one);
        }
        start = end + 1;
    }
    return out;
}

std::vector<FolderEntry> ListFolder(const std::filesystem::path& folder,
                                    const std::vector<std::wstring>& patterns, bool foldersOnly) {
    // The wide name is kept beside each entry so that the sort does not have to convert it again
    // for every comparison.
    std::vector<std::pair<std::wstring, FolderEntry>> folders, files;
    std::error_code error;
    std::filesystem::directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, error);
    // An error while stepping on ends the loop, and the entries read so far are still returned.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::path name = it->path().filename();
        const std::wstring wide = Utf8ToWide(name.string());
        if (wide.empty() || wide[0] == L'.') {
            continue;
        }
        std::error_code statError;
        // Links are followed, so a link to a folder counts as a folder. If the lookup fails the
        // answer is false, and the entry is treated as a file.
        const bool isFolder = it->is_directory(statError);
        if (isFolder) {
            folders.push_back({wide, FolderEntry{name, true, 0}});
            continue;
        }
        // With no patterns at all any_of is false, so an empty list means no files, not all files.
        if (foldersOnly || !std::any_of(patterns.begin(), patterns.end(),
                                        [&](const auto& p) { return MatchesPattern(wide, p); })) {
            continue;
        }
        const std::uintmax_t size = it->file_size(statError);
        // A file whose size cannot be read is still listed, with size 0.
        files.push_back({wide, FolderEntry{name, false, statError ? 0 : size}});
    }
    const auto byName = [](const auto& a, const auto& b) { return NameLess(a.first, b.first); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<FolderEntry> out;
    out.reserve(folders.size() + files.size());
    for (auto* group : {&folders, &files}) {
        for (auto& entry : *group) {
            out.push_back(std::move(entry.second));
        }
    }
    return out;
}

}  // namespace plat
