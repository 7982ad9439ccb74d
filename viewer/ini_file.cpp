#include "viewer/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/base/code_page.h"

namespace {

// The marker section of comment lines that stand before any named section.
const std::string kNoSection = "###";
// The marker key of comment lines.
const std::string kCommentKey = "##";

bool IsCSpace(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// A file whose permission bits grant nobody write access is write-protected,
// whoever we are; otherwise the system decides.
bool IsWriteProtected(const std::filesystem::path& path, const struct stat& st) {
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// The file a write lands in: the target of a link, so that a linked
// config.txt stays a link.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) {
            return target;
        }
    }
    return path;
}

void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

CIniFile::CIniFile(const std::string& fileName) : m_strFileName(fileName) {}

CIniFile::~CIniFile() = default;

bool CIniFile::Load() {
    return LoadFile(m_strFileName);
}

bool CIniFile::LoadFile(const std::string& fileName) {
    std::filesystem::path path = plat::AnsiToPath(fileName);
    struct stat st {};
    // Reading and update: the file must exist and be writable.
    if (::stat(path.c_str(), &st) != 0 || IsWriteProtected(path, st)) {
        return false;
    }
    m_fp = std::fopen(path.c_str(), "r+");
    if (m_fp == nullptr) {
        return false;
    }
    std::string content;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, m_fp)) > 0) {
        content.append(chunk, got);
    }
    std::fclose(m_fp);
    m_fp = nullptr;

    // The file is read as the C library's text mode reads it (CR LF as one
    // line feed), in the chunks that fgets with a 512-byte buffer returns:
    // a chunk ends behind a line feed or after 511 bytes.
    std::vector<std::string> lines;
    char buffer[512];
    size_t pos = 0;
    while (pos < content.size()) {
        size_t n = 0;
        while (n < sizeof buffer - 1 && pos < content.size()) {
            char c = content[pos++];
            if (c == '\r' && pos < content.size() && content[pos] == '\n') {
                c = content[pos++];
            }
            buffer[n++] = c;
            if (c == '\n') {
                break;
            }
        }
        buffer[n] = '\0';
        StripLineEnd(buffer);
        lines.emplace_back(buffer);  // up to the first zero byte
    }

    std::string section;
    for (const std::string& line : lines) {
        ParseLine(line, section);
    }
    return true;
}

void CIniFile::ParseLine(const std::string& line, std::string& section) {
    if (!line.empty() && line[0] == '[') {
        // Nothing is trimmed: whatever stands inside or behind the brackets
        // is part of the name.
        section = line.substr(1);
        if (!section.empty() && section.back() == ']') {
            section.pop_back();
        }
        return;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        m_entries.push_back({section.empty() ? kNoSection : section, kCommentKey, TrimLeft(line)});
        return;
    }
    if (section.empty()) {
        return;  // a key line outside any section belongs nowhere
    }
    m_entries.push_back(
        {section, TrimRight(line.substr(0, equals)), TrimLeft(line.substr(equals + 1))});
}

std::string CIniFile::GetValue(const std::string& section, const std::string& key) const {
    for (const IniEntry& e : m_entries) {
        if (e.strSection == section && e.strKey == key) {
            return e.strValue;
        }
    }
    return std::string();
}

bool CIniFile::SetValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    size_t sectionEnd = m_entries.size();  // none met yet
    bool changed = false;
    for (size_t i = m_entries.size(); i-- > 0;) {
        IniEntry& e = m_entries[i];
        if (e.strSection != section) {
            continue;
        }
        if (sectionEnd == m_entries.size()) {
            sectionEnd = i;
        }
        if (e.strKey == key) {
            e.strValue = value;
            changed = true;
            break;
        }
    }
    if (!changed) {
        IniEntry entry{section, key, value};
        if (sectionEnd < m_entries.size()) {
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(sectionEnd) + 1,
                             std::move(entry));
        } else {
            m_entries.push_back(std::move(entry));
        }
    }
    Save();
    return true;
}

std::string CIniFile::Render() const {
    std::string out;
    auto header = [&out](const std::string& section) {
        if (section != kNoSection) {
            out.push_back('[');
            out.append(section);
            out.append("]\n");
        }
    };
    if (m_entries.empty()) {
        return out;
    }
    const std::string* current = &m_entries.front().strSection;
    header(*current);
    for (const IniEntry& e : m_entries) {
        if (e.strSection != *current) {
            current = &e.strSection;
            header(*current);
        }
        if (e.strKey != kCommentKey) {
            out.append(e.strKey);
            out.push_back('=');
        }
        out.append(e.strValue);
        // A line whose text ends in a carriage return needs two more in front
        // of its line feed: the reader takes CR LF as the line end and then
        // one further CR, and must still find the value's own.
        if (!e.strValue.empty() && e.strValue.back() == '\r') {
            out.append("\r\r");
        }
        out.push_back('\n');
    }
    return out;
}

bool CIniFile::Save() {
    std::filesystem::path target = WriteTarget(plat::AnsiToPath(m_strFileName));
    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || IsWriteProtected(target, st))) {
        return false;
    }
    if (!exists && errno != ENOENT) {
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }

    // The new content is written beside the file and renamed over it once
    // it is on disk: a crash or a full disk in the middle leaves the old
    // file as it was.
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::string name(".");
        name.append(target.filename().string());
        name.append(".").append(std::to_string(::getpid()));
        name.append(".").append(std::to_string(attempt)).append(".tmp");
        temp = folder / name;
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            // A folder that we may not add files to may still hold a
            // writable config.txt: that one is rewritten in place. A full
            // disk is no reason to: emptying the file first could lose it.
            bool refused = errno == EACCES || errno == EPERM;
            return exists && refused && SaveInPlace(target);
        }
    }
    if (fd < 0) {
        return false;
    }
    if (exists) {
        // The rewritten file keeps the old one's owner and permissions.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can be given away; keep ours.
        }
        ::fchmod(fd, st.st_mode & 07777);
    }
    m_fp = ::fdopen(fd, "w");
    if (m_fp == nullptr) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    std::string content = Render();
    bool ok = std::fwrite(content.data(), 1, content.size(), m_fp) == content.size();
    ok = std::fflush(m_fp) == 0 && ok;
    ok = ::fsync(::fileno(m_fp)) == 0 && ok;
    ok = std::fclose(m_fp) == 0 && ok;
    m_fp = nullptr;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool CIniFile::SaveInPlace(const std::filesystem::path& target) {
    m_fp = std::fopen(target.c_str(), "w");
    if (m_fp == nullptr) {
        return false;
    }
    std::string content = Render();
    std::fwrite(content.data(), 1, content.size(), m_fp);
    std::fclose(m_fp);
    m_fp = nullptr;
    return true;
}

void CIniFile::StripLineEnd(char* line) {
    for (int pass = 0; pass < 2; ++pass) {
        size_t n = std::strlen(line);
        if (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) {
            line[n - 1] = '\0';
        }
    }
}

std::string CIniFile::TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsCSpace(static_cast<unsigned char>(s[i]))) {
        ++i;
    }
    return s.substr(i);
}

std::string CIniFile::TrimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') {
        --n;
    }
    return s.substr(0, n);
}
