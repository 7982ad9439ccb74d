// The text component (platform/text): fonts and text layout into 5-6-5
// pixels. Stands on base (regions); underneath, fontconfig and FreeType.
//
// Fonts and text drawing into 5-6-5 pixels, over fontconfig and FreeType.
//
// A Font is resolved by face name and pixel height; "Times New Roman"
// resolves to a metric-compatible face, and a CJK face stands in for glyphs
// the chosen face lacks. DrawTextLayout lays out and draws a text into a
// rectangle by the DT_ flags the programs use, clipped to a set of
// rectangles (the visible region of the window being drawn into).
//
// Fonts may be used from any thread; each Font guards its own glyph cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/region.h"

namespace plat {

// A picture of 5-6-5 pixels to draw into: height rows of stride pixels.
struct PixelTarget {
    std::uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

class Font {
public:
    virtual ~Font() = default;
    // Line metrics in pixels.
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    virtual int LineHeight() const = 0;
    // Advance width of a text on one line, in pixels.
    virtual int MeasureWidth(std::wstring_view text) const = 0;
    // Average character width (for dialog units).
    virtual int AverageCharWidth() const = 0;
};

// pixelHeight: the em height in pixels (points * dpi / 72). weight: 400
// normal, 700 bold. Never null: an unknown face falls back to a default one.
std::shared_ptr<Font> CreateFontByName(const std::wstring& face, int pixelHeight, int weight,
                                       bool italic);

// Lays out text in rect by flags (DT_LEFT, DT_CENTER, DT_RIGHT, DT_TOP,
// DT_VCENTER, DT_BOTTOM, DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS,
// DT_CALCRECT, DT_NOCLIP, DT_NOPREFIX; values as in gdi.h) and draws it in
// colour into target, clipped to clip (target coordinates; an empty list
// shows nothing; rectangles may overlap) and, unless DT_NOCLIP, to rect.
// Without DT_SINGLELINE the text breaks at its own line breaks (CR, LF,
// CR LF) and, with DT_WORDBREAK, after blanks and between CJK characters
// where a line would pass rect's width; a longer word stays whole. As on
// the device, DT_VCENTER and DT_BOTTOM place single-line text only; other
// text starts at the top. Without DT_NOPREFIX "&x" underlines x and "&&"
// shows "&". With DT_CALCRECT nothing is drawn and rect's right and bottom
// are set to the extent the text needs. Returns the height of the text, as
// DrawText does (for placed single-line text: from rect's top to the
// line's bottom).
int DrawTextLayout(const PixelTarget& target, const std::vector<IntRect>& clip, const Font& font,
                   std::wstring_view text, IntRect& rect, unsigned flags, std::uint16_t colour);

// The font file a face resolves to (the file CreateFontByName opens), or an
// empty string when fontconfig finds none.
std::string ResolveFontFile(const std::wstring& face, int weight, bool italic);

}  // namespace plat
