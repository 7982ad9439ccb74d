/*
 * Asks fontconfig for the file that best fits a face name, weight and slant, then opens it with
 * FreeType and renders glyphs on demand. A character is looked up in the glyph cache, then in the
 * faces already open, then in a Chinese face, then in a face matched for that character, and ends
 * as the main face's missing-glyph box. The methods ending in Locked expect m_lock to be held.
 * Even measuring takes the lock, since it can add glyphs and faces.
 */
#include "platform/text/freetype_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "platform/base/code_page.h"

namespace plat {

namespace {

// The device's dialog faces have no metric-compatible counterpart here;
// fontconfig would pick a noticeably wider face for them, which breaks
// layouts measured in dialog units. A sans face of similar widths stands in.
bool IsDialogFace(const std::wstring& face) {
    std::wstring lower;
    for (wchar_t c : face)
        lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
    // An empty name counts as a dialog face, so a request without a name gets the sans face too.
    // Comparing the lowercased copy makes "Tahoma" and "TAHOMA" equal.
    return lower.empty() || lower == L"ms sans serif" || lower == L"ms shell dlg" ||
           lower == L"ms shell dlg 2" || lower == L"tahoma" || lower == L"system";
}

constexpr const char* kDialogFace = "Liberation Sans";
// Chinese texts need a face the Latin faces lack; this one covers both
// Simplified and Traditional characters.
constexpr const char* kCjkLang = "zh-cn";
// Faces opened for single characters beyond the CJK face, per font.
constexpr std::size_t kMaxFallbackFaces = 6;

struct PatternHolder {
    FcPattern* p;
    explicit PatternHolder(FcPattern* pattern) : p(pattern) {}
    ~PatternHolder() {
        if (p)
            FcPatternDestroy(p);
    }
    PatternHolder(const PatternHolder&) = delete;
    PatternHolder& operator=(const PatternHolder&) = delete;
};

// Runs the pattern through the configuration and returns the best match,
// or nothing.
FaceFile MatchPattern(FcPattern* pattern, int weight, bool italic) {
    FaceFile out;
    // FcFontMatch expects both substitutions first: the configuration's rules, then defaults for
    // whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    PatternHolder match(FcFontMatch(nullptr, pattern, &result));
    if (!match.p)
        return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.p, FC_FILE, 0, &file) != FcResultMatch || !file)
        return out;
    // The string belongs to the match pattern, so it is copied before the holder destroys that
    // pattern on return.
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.p, FC_INDEX, 0, &index) == FcResultMatch)
        out.index = index;
    int gotWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match.p, FC_WEIGHT, 0, &gotWeight);
    // Asking for 700 and getting a regular file (80 on fontconfig's scale, below 180 for demibold)
    // requests synthetic bold; asking for 500 does not. A match without a weight counts as
    // regular.
    out.embolden = weight >= 600 && gotWeight < FC_WEIGHT_DEMIBOLD;
    int gotSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.p, FC_SLANT, 0, &gotSlant);
    out.oblique = italic && gotSlant == FC_SLANT_ROMAN;
    return out;
}

// The caller owns the returned pattern and puts it in a PatternHolder. The weight is converted
// because fontconfig has its own scale: 400 becomes 80 and 700 becomes 200.
FcPattern* BasePattern(int weight, bool italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

FaceFile MatchCjk(int weight, bool italic) {
    PatternHolder pattern(BasePattern(weight, italic));
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(kCjkLang));
    FcPatternAddLangSet(pattern.p, FC_LANG, langs);
    FcLangSetDestroy(langs);
    return MatchPattern(pattern.p, weight, italic);
}

FaceFile MatchCharacter(char32_t ch, int weight, bool italic) {
    PatternHolder pattern(BasePattern(weight, italic));
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, ch);
    FcPatternAddCharSet(pattern.p, FC_CHARSET, set);
    FcCharSetDestroy(set);
    // Colour bitmap faces cannot be drawn at an arbitrary height.
    FcPatternAddBool(pattern.p, FC_COLOR, FcFalse);
    return MatchPattern(pattern.p, weight, italic);
}

int CeilPixels(FT_Pos v) {
    // FreeType gives 26.6 fixed point, 64 units to a pixel: 64 gives 1 and 65 gives 2.
    return static_cast<int>((v + 63) >> 6);
}
int RoundPixels(FT_Pos v) {
    return static_cast<int>((v + 32) >> 6);
}

}  // namespace

FaceFile MatchFace(const std::wstring& face, int weight, bool italic) {
    const std::string family = IsDialogFace(face) ? kDialogFace : WideToUtf8(face);
    PatternHolder pattern(BasePattern(weight, italic));
    FcPatternAddString(pattern.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    return MatchPattern(pattern.p, weight, italic);
}

struct FreeTypeFont::Face {
    FT_Face face = nullptr;
    bool embolden = false;
    bool oblique = false;
    ~Face() {
        if (face)
            FT_Done_Face(face);
    }
};

FreeTypeFont::FreeTypeFont(const FaceFile& file, int pixelHeight, bool bold, bool italic)
    : m_pixelHeight(pixelHeight), m_bold(bold), m_italic(italic) {
    std::lock_guard<std::mutex> hold(m_lock);
    FT_Library library = nullptr;
    // If the library or the main face cannot be opened, the metrics keep their defaults and
    // m_faces stays empty; glyph requests then yield blank glyphs with no advance.
    if (FT_Init_FreeType(&library) != 0)
        return;
    m_library = library;
    Face* main = OpenFaceLocked(file);
    if (!main)
        return;
    const FT_Size_Metrics& metrics = main->face->size->metrics;
    m_ascent = CeilPixels(metrics.ascender);
    m_descent = CeilPixels(-metrics.descender);
    if (FT_IS_SCALABLE(main->face)) {
        // Underline values are in font units until y_scale turns them into 26.6 pixels. The
        // position is negative below the baseline, hence the sign change. std::max keeps clamp's
        // upper bound at 1 or more when the descent is 0.
        const FT_Pos position = FT_MulFix(main->face->underline_position, metrics.y_scale);
        const FT_Pos thickness = FT_MulFix(main->face->underline_thickness, metrics.y_scale);
        m_underlineOffset = std::clamp(RoundPixels(-position), 1, std::max(1, m_descent));
        m_underlineThickness = std::clamp(RoundPixels(thickness), 1, std::max(1, m_descent));
    }
    // Dialog base units: the mean advance of the 52 Latin letters, rounded.
    int letters = 0;
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        letters += GlyphLocked(c).advance + GlyphLocked(c - U'A' + U'a').advance;
    // Adding half the divisor rounds: a sum of 338 (6.5 per letter) gives 364 / 52 = 7.
    m_averageWidth = (letters + 26) / 52;
}

FreeTypeFont::~FreeTypeFont() {
    m_glyphs.clear();
    // The faces must go before the library: FT_Done_FreeType destroys the faces it still has, and
    // FT_Done_Face would then run on freed ones.
    m_faces.clear();
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

FreeTypeFont::Face* FreeTypeFont::OpenFaceLocked(const FaceFile& file) const {
    if (!m_library || file.path.empty())
        return nullptr;
    auto face = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(m_library), file.path.c_str(), file.index,
                    &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(m_pixelHeight)) != 0)
        return nullptr;
    face->embolden = m_bold && file.embolden;
    face->oblique = m_italic && file.oblique;
    m_faces.push_back(std::move(face));
    return m_faces.back().get();
}

FreeTypeFont::Face* FreeTypeFont::FaceForLocked(char32_t ch, unsigned& index) const {
    if (m_faces.empty())
        return nullptr;
    for (auto& f : m_faces) {
        index = FT_Get_Char_Index(f->face, ch);
        if (index != 0)
            return f.get();
    }
    const int weight = m_bold ? 700 : 400;
    if (!m_cjkTried) {
        // Set before the attempt, so a face that is missing or fails to open is not searched for
        // again. One that opens stays in m_faces and is found by the loop above.
        m_cjkTried = true;
        if (Face* f = OpenFaceLocked(MatchCjk(weight, m_italic))) {
            index = FT_Get_Char_Index(f->face, ch);
            if (index != 0)
                return f;
        }
    }
    if (m_fallbackFiles.size() < kMaxFallbackFaces) {
        const FaceFile file = MatchCharacter(ch, weight, m_italic);
        const bool known = std::find(m_fallbackFiles.begin(), m_fallbackFiles.end(), file.path) !=
                           m_fallbackFiles.end();
        if (!file.path.empty() && !known) {
            // Recorded before opening, so a file that fails to open is not tried again and still
            // counts towards the limit.
            m_fallbackFiles.push_back(file.path);
            if (Face* f = OpenFaceLocked(file)) {
                index = FT_Get_Char_Index(f->face, ch);
                if (index != 0)
                    return f;
            }
        }
    }
    // Nobody has it: the main face's missing-glyph box.
    index = 0;
    return m_faces.front().get();
}

const Glyph& FreeTypeFont::GlyphLocked(char32_t ch) const {
    auto found = m_glyphs.find(ch);
    if (found != m_glyphs.end())
        return found->second;
    // Inserting first means a failed load is cached as a blank glyph and not retried. References
    // into an unordered_map survive rehashing, which lets Glyphs hand out pointers.
    Glyph& glyph = m_glyphs[ch];
    // Control characters (line breaks, tabs) have no ink; layout gives
    // them their width.
    if (ch < 0x20 || ch == 0x7f)
        return glyph;
    unsigned index = 0;
    Face* face = FaceForLocked(ch, index);
    if (!face)
        return glyph;
    FT_Face ft = face->face;
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return glyph;
    FT_GlyphSlot slot = ft->glyph;
    if (face->oblique)
        FT_GlyphSlot_Oblique(slot);
    if (face->embolden)
        FT_GlyphSlot_Embolden(slot);
    // Read after the synthetic styles, since emboldening widens the advance, and before rendering,
    // so a glyph that fails to render keeps its width.
    glyph.advance = RoundPixels(slot->advance.x);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    const int pitch = bitmap.pitch;
    for (int y = 0; y < glyph.rows; ++y) {
        // A negative pitch means rows stored bottom up: with 10 rows and a pitch of -8, row 0
        // starts at byte 72. Copying width bytes drops any row padding.
        const unsigned char* row =
            pitch >= 0 ? bitmap.buffer + y * pitch : bitmap.buffer + (glyph.rows - 1 - y) * -pitch;
        std::copy(row, row + glyph.width, glyph.coverage.begin() + y * glyph.width);
    }
    return glyph;
}

void FreeTypeFont::Glyphs(std::u32string_view text, std::vector<const Glyph*>& out) const {
    out.clear();
    out.reserve(text.size());
    std::lock_guard<std::mutex> hold(m_lock);
    for (char32_t ch : text)
        out.push_back(&GlyphLocked(ch));
}

// Sums plain advances: an '&' counts as a character and control characters add 0, so "ab\ncd"
// measures like "abcd".
int FreeTypeFont::MeasureWidth(std::wstring_view text) const {
    std::lock_guard<std::mutex> hold(m_lock);
    int width = 0;
    for (wchar_t ch : text)
        width += GlyphLocked(static_cast<char32_t>(ch)).advance;
    return width;
}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps a few bytes of its first initialisation until FcFini,
// which cannot safely run at exit while other threads may still draw text.
// Every program and test that draws text would otherwise fail the leak check.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
