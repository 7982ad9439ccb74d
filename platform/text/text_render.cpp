#include "platform/text/text_render.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/text/freetype_font.h"

namespace plat {

namespace {

// Format flags, with the values the programs pass to DrawText.
constexpr unsigned kCenter = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kVCenter = 0x4;
constexpr unsigned kBottom = 0x8;
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kSingleLine = 0x20;
constexpr unsigned kExpandTabs = 0x40;
constexpr unsigned kNoClip = 0x100;
constexpr unsigned kCalcRect = 0x400;
constexpr unsigned kNoPrefix = 0x800;

constexpr int kTabStopChars = 8;
constexpr int kDefaultPixelHeight = 13;  // 10 points at 96 DPI
constexpr int kMaxPixelHeight = 1024;

// Fonts are created for every paint by some callers; opening the face each
// time would cost a file open and a fontconfig match, so every distinct
// request keeps its font for the life of the program (there are few).
class FontCache {
public:
    std::shared_ptr<Font> Get(const std::wstring& face, int pixelHeight, int weight, bool italic) {
        const bool bold = weight >= 600;
        const auto key = std::make_tuple(face, pixelHeight, bold, italic);
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = m_fonts.find(key);
        if (found != m_fonts.end())
            return found->second;
        auto font = std::make_shared<FreeTypeFont>(MatchFace(face, weight, italic), pixelHeight,
                                                   bold, italic);
        m_fonts.emplace(key, font);
        return font;
    }

private:
    std::mutex m_lock;
    std::map<std::tuple<std::wstring, int, bool, bool>, std::shared_ptr<Font>> m_fonts;
};

FontCache& Fonts() {
    static FontCache cache;
    return cache;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// The text as it is shown: prefix characters taken out (the character after
// a single '&' is underlined, "&&" shows one '&').
struct ShownText {
    std::u32string chars;
    std::vector<bool> underline;
};

ShownText Shown(std::wstring_view text, bool prefixes) {
    ShownText out;
    out.chars.reserve(text.size());
    bool underlineNext = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = static_cast<char32_t>(text[i]);
        if (prefixes && c == U'&' && !underlineNext) {
            if (i + 1 < text.size() && text[i + 1] == L'&') {
                out.chars.push_back(U'&');
                out.underline.push_back(false);
                ++i;
            } else {
                underlineNext = true;
            }
            continue;
        }
        out.chars.push_back(c);
        out.underline.push_back(underlineNext);
        underlineNext = false;
    }
    return out;
}

struct Line {
    std::size_t begin;
    std::size_t end;
    int width;
};

class Layout {
public:
    Layout(const FreeTypeFont& font, const ShownText& text, unsigned flags)
        : m_text(text), m_flags(flags) {
        font.Glyphs(text.chars, m_glyphs);
        m_tabWidth = std::max(1, font.AverageCharWidth() * kTabStopChars);
        const std::u32string space(1, U' ');
        std::vector<const Glyph*> blank;
        font.Glyphs(space, blank);
        m_spaceWidth = blank.front()->advance;
    }

    // The pen advance of character i at pen position x (from the line's
    // start).
    int Advance(std::size_t i, int x) const {
        const char32_t c = m_text.chars[i];
        if (c == U'\t')
            return (m_flags & kExpandTabs) ? m_tabWidth - x % m_tabWidth : m_spaceWidth;
        return m_glyphs[i]->advance;
    }

    int Width(std::size_t begin, std::size_t end) const {
        int x = 0;
        for (std::size_t i = begin; i < end; ++i)
            x += Advance(i, x);
        return x;
    }

    const Glyph& GlyphAt(std::size_t i) const { return *m_glyphs[i]; }

    // Breaks the text into lines: at its own line breaks unless single-line,
    // and, with word breaks, wherever a line would pass maxWidth.
    std::vector<Line> Lines(int maxWidth) const {
        std::vector<Line> lines;
        const std::u32string& s = m_text.chars;
        if (s.empty())
            return lines;
        if (m_flags & kSingleLine) {
            AddLine(lines, 0, s.size());
            return lines;
        }
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t end = start;
            while (end < s.size() && s[end] != U'\r' && s[end] != U'\n')
                ++end;
            if (m_flags & kWordBreak)
                Wrap(lines, start, end, maxWidth);
            else
                AddLine(lines, start, end);
            if (end >= s.size())
                break;
            std::size_t next = end + 1;
            if (s[end] == U'\r' && next < s.size() && s[next] == U'\n')
                ++next;
            if (next >= s.size())
                break;  // a closing line break starts no new line
            start = next;
        }
        return lines;
    }

private:
    void AddLine(std::vector<Line>& lines, std::size_t begin, std::size_t end) const {
        lines.push_back(Line{begin, end, Width(begin, end)});
    }

    // Greedy wrapping of one paragraph: a line may end after a run of blanks
    // (which are dropped) or between characters of which one is CJK. A word
    // longer than the line stays whole and passes the edge.
    void Wrap(std::vector<Line>& lines, std::size_t begin, std::size_t end, int maxWidth) const {
        const std::u32string& s = m_text.chars;
        std::size_t start = begin;
        while (true) {
            std::size_t breakEnd = start;   // where the line would end
            std::size_t breakNext = start;  // where the next one would start
            int x = 0;
            std::size_t i = start;
            bool broke = false;
            for (; i < end; ++i) {
                if (i > start && !IsBlank(s[i]) &&
                    (IsBlank(s[i - 1]) || IsCjk(s[i]) || IsCjk(s[i - 1]))) {
                    std::size_t e = i;
                    while (e > start && IsBlank(s[e - 1]))
                        --e;
                    breakEnd = e;
                    breakNext = i;
                }
                x += Advance(i, x);
                if (x > maxWidth && !IsBlank(s[i]) && breakNext > start) {
                    broke = true;
                    break;
                }
            }
            if (!broke) {
                std::size_t e = end;
                while (e > start && IsBlank(s[e - 1]))
                    --e;
                AddLine(lines, start, e);
                return;
            }
            AddLine(lines, start, breakEnd);
            start = breakNext;
        }
    }

    const ShownText& m_text;
    unsigned m_flags;
    std::vector<const Glyph*> m_glyphs;
    int m_tabWidth = 1;
    int m_spaceWidth = 0;
};

// Blends colour over a 5-6-5 pixel by coverage (255: the colour itself).
std::uint16_t Blend(std::uint16_t dst, std::uint16_t src, unsigned a) {
    if (a >= 255)
        return src;
    const int dr = dst >> 11, dg = (dst >> 5) & 0x3f, db = dst & 0x1f;
    const int sr = src >> 11, sg = (src >> 5) & 0x3f, sb = src & 0x1f;
    const int ia = static_cast<int>(a);
    const int r = dr + ((sr - dr) * ia + (sr >= dr ? 127 : -127)) / 255;
    const int g = dg + ((sg - dg) * ia + (sg >= dg ? 127 : -127)) / 255;
    const int b = db + ((sb - db) * ia + (sb >= db ? 127 : -127)) / 255;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

bool Inside(const IntRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Overlap(const IntRect& a, const IntRect& b) {
    return !Intersect(a, b).Empty();
}

// The rectangles a text is clipped to, and whether any two overlap (a
// visible region is usually disjoint; then no pixel needs the check that
// it is blended only once).
struct ClipSet {
    std::vector<IntRect> rects;
    bool overlapping = false;
};

// Draws coverage rows (width x rows at ox, oy) clipped to the rectangles;
// a pixel in several rectangles is blended once.
void BlendCoverage(const PixelTarget& target, const ClipSet& clips, int ox, int oy, int width,
                   int rows, const std::uint8_t* coverage, std::uint16_t colour) {
    const IntRect area{ox, oy, ox + width, oy + rows};
    for (std::size_t k = 0; k < clips.rects.size(); ++k) {
        const IntRect r = Intersect(clips.rects[k], area);
        if (r.Empty())
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint16_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
            const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(y - oy) * width;
            for (int x = r.left; x < r.right; ++x) {
                const unsigned a = cov[x - ox];
                if (a == 0)
                    continue;
                bool seen = false;
                for (std::size_t j = 0; clips.overlapping && j < k && !seen; ++j)
                    seen = Inside(clips.rects[j], x, y);
                if (!seen)
                    row[x] = Blend(row[x], colour, a);
            }
        }
    }
}

}  // namespace

std::shared_ptr<Font> CreateFontByName(const std::wstring& face, int pixelHeight, int weight,
                                       bool italic) {
    int height = pixelHeight < 0 ? -pixelHeight : pixelHeight;
    if (height == 0)
        height = kDefaultPixelHeight;
    height = std::min(height, kMaxPixelHeight);
    return Fonts().Get(face, height, weight, italic);
}

std::string ResolveFontFile(const std::wstring& face, int weight, bool italic) {
    return MatchFace(face, weight, italic).path;
}

int DrawTextLayout(const PixelTarget& target, const std::vector<IntRect>& clip, const Font& font,
                   std::wstring_view text, IntRect& rect, unsigned flags, std::uint16_t colour) {
    const auto* ft = dynamic_cast<const FreeTypeFont*>(&font);
    if (!ft)
        return 0;
    const ShownText shown = Shown(text, (flags & kNoPrefix) == 0);
    const Layout layout(*ft, shown, flags);
    const std::vector<Line> lines = layout.Lines(rect.Width());
    const int lineHeight = ft->LineHeight();
    const int total = lineHeight * static_cast<int>(lines.size());

    if (flags & kCalcRect) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    // Like the device, only a single line is placed vertically; other text
    // starts at the top.
    int top = rect.top;
    const bool placed = (flags & kSingleLine) && (flags & (kVCenter | kBottom));
    if (placed)
        top = (flags & kBottom) ? rect.bottom - lineHeight
                                : rect.top + (rect.Height() - lineHeight) / 2;

    const IntRect bounds{0, 0, target.width, target.height};
    ClipSet clips;
    for (const IntRect& c : clip) {
        IntRect r = Intersect(c, bounds);
        if (!(flags & kNoClip))
            r = Intersect(r, rect);
        if (r.Empty())
            continue;
        for (const IntRect& seen : clips.rects)
            clips.overlapping = clips.overlapping || Overlap(seen, r);
        clips.rects.push_back(r);
    }

    if (!clips.rects.empty() && target.pixels) {
        const std::uint8_t solid[1] = {255};
        int baseline = top + ft->Ascent();
        for (const Line& line : lines) {
            int x0 = rect.left;
            if (flags & kCenter)
                x0 = rect.left + (rect.Width() - line.width) / 2;
            else if (flags & kRight)
                x0 = rect.right - line.width;
            int pen = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const Glyph& g = layout.GlyphAt(i);
                const int advance = layout.Advance(i, pen);
                if (!g.coverage.empty())
                    BlendCoverage(target, clips, x0 + pen + g.left, baseline - g.top, g.width,
                                  g.rows, g.coverage.data(), colour);
                if (shown.underline[i]) {
                    const int top = baseline + ft->UnderlineOffset();
                    for (int v = 0; v < ft->UnderlineThickness(); ++v)
                        for (int u = 0; u < advance; ++u)
                            BlendCoverage(target, clips, x0 + pen + u, top + v, 1, 1, solid,
                                          colour);
                }
                pen += advance;
            }
            baseline += lineHeight;
        }
    }
    return placed ? top + lineHeight - rect.top : total;
}

}  // namespace plat
