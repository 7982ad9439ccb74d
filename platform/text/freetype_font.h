// The one Font implementation: a face opened with FreeType at a pixel
// height, with per-glyph fallback faces for characters it lacks, and a cache
// of rendered glyphs.
//
// Every FreeType call on a font's faces happens under the font's own lock,
// so a font can be shared by the user-interface thread and a drawing
// thread. Glyphs, once rendered, are never evicted or moved, so a pointer
// handed out by Glyphs stays valid for the font's lifetime and can be used
// without the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/text_render.h"

namespace plat {

// A rendered glyph: 8-bit coverage, placed relative to the pen position on
// the baseline (left: columns right of the pen, top: rows above it).
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // rows x width
};

// What fontconfig found for a request.
struct FaceFile {
    std::string path;
    int index = 0;
    bool embolden = false;  // the file lacks the weight asked for
    bool oblique = false;   // the file lacks the slant asked for
};

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(const FaceFile& file, int pixelHeight, bool bold, bool italic);
    ~FreeTypeFont() override;
    FreeTypeFont(const FreeTypeFont&) = delete;
    FreeTypeFont& operator=(const FreeTypeFont&) = delete;

    int Ascent() const override { return m_ascent; }
    int Descent() const override { return m_descent; }
    int LineHeight() const override { return m_ascent + m_descent; }
    int MeasureWidth(std::wstring_view text) const override;
    int AverageCharWidth() const override { return m_averageWidth; }

    // Where a prefix underline runs: rows below the baseline, and how many.
    int UnderlineOffset() const { return m_underlineOffset; }
    int UnderlineThickness() const { return m_underlineThickness; }

    // The glyphs of text, one per character, in one go under the lock.
    void Glyphs(std::u32string_view text, std::vector<const Glyph*>& out) const;

private:
    struct Face;
    const Glyph& GlyphLocked(char32_t ch) const;
    Face* FaceForLocked(char32_t ch, unsigned& index) const;
    Face* OpenFaceLocked(const FaceFile& file) const;

    int m_pixelHeight;
    bool m_bold;
    bool m_italic;
    int m_ascent = 0;
    int m_descent = 0;
    int m_averageWidth = 0;
    int m_underlineOffset = 1;
    int m_underlineThickness = 1;

    mutable std::mutex m_lock;
    mutable void* m_library = nullptr;                   // FT_Library
    mutable std::vector<std::unique_ptr<Face>> m_faces;  // [0] is the main face
    mutable bool m_cjkTried = false;
    mutable std::vector<std::string> m_fallbackFiles;  // tried by charset
    mutable std::unordered_map<char32_t, Glyph> m_glyphs;
};

// fontconfig's answer for a face name (after mapping the device's dialog
// faces to a metric-friendly one), weight and slant.
FaceFile MatchFace(const std::wstring& face, int weight, bool italic);

}  // namespace plat
