// A temporary folder standing for "\my documents" for as long as the object
// lives, so that snapshot files land where a test can read them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class DocumentsFolder {
public:
    DocumentsFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "video-docs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_dir = pattern;
            setenv("PLAT_DOCUMENTS_DIR", pattern.c_str(), 1);
        }
    }
    ~DocumentsFolder() {
        unsetenv("PLAT_DOCUMENTS_DIR");
        if (!m_dir.empty()) {
            std::filesystem::remove_all(m_dir);
        }
    }
    DocumentsFolder(const DocumentsFolder&) = delete;
    DocumentsFolder& operator=(const DocumentsFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return m_dir; }
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            files.push_back(entry.path());
        }
        return files;
    }

private:
    std::filesystem::path m_dir;
};
