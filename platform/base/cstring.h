// The class library's string: CStringW (wide) and CStringA (8-bit, in the
// ANSI code page). CString is CStringA in the module manager (built with
// _MBCS) and CStringW everywhere else.
//
// A value type over std::basic_string. Format follows the device's printf
// rules: in a wide format "%s" and "%c" take wide arguments and "%hs",
// "%hc" narrow ones.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/win_types.h"

namespace plat {
std::string FormatV(const char* format, va_list ap);
std::wstring FormatV(const wchar_t* format, va_list ap);
std::string ToAnsi(std::wstring_view w);
std::wstring ToWide(std::string_view a);
}  // namespace plat

// Null pointers count as empty text in the constructors, in assignment, in += and in ==. Positions
// and counts given to Left, Right, Mid, Find, Insert and Delete are forced into range instead of
// throwing, while GetAt, SetAt and [] check nothing. Lengths and positions count units of Ch, so a
// double-byte character in the 8-bit form counts as two.
template <typename Ch>
class CStringT {
public:
    using Str = std::basic_string<Ch>;
    using Other = std::conditional_t<std::is_same_v<Ch, char>, wchar_t, char>;

    CStringT() = default;
    CStringT(const Ch* s) : m_s(s != nullptr ? s : Str()) {}
    // Takes exactly length units, zeros included, so s must hold that many; a negative length
    // gives an empty string.
    CStringT(const Ch* s, int length)
        : m_s(s != nullptr ? Str(s, static_cast<size_t>(std::max(length, 0))) : Str()) {}
    CStringT(Ch c, int repeat = 1) : m_s(static_cast<size_t>(std::max(repeat, 0)), c) {}
    CStringT(const Str& s) : m_s(s) {}
    CStringT(Str&& s) : m_s(std::move(s)) {}
    CStringT(std::basic_string_view<Ch> s) : m_s(s) {}
    // Conversion from the other width, through the ANSI code page.
    explicit CStringT(const Other* s) : m_s(Convert(s)) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // An index equal to the length reads the terminating zero; SetAt needs one below the length.
    Ch GetAt(int i) const { return m_s[static_cast<size_t>(i)]; }
    void SetAt(int i, Ch c) { m_s[static_cast<size_t>(i)] = c; }
    Ch operator[](int i) const { return m_s[static_cast<size_t>(i)]; }
    // The pointer lasts until the string is next changed or destroyed. This conversion does not
    // happen for the variable arguments of Format, which need GetString().
    operator const Ch*() const { return m_s.c_str(); }
    const Ch* GetString() const { return m_s.c_str(); }
    const Str& str() const { return m_s; }
    Str& str() { return m_s; }

    CStringT& operator=(const Ch* s) {
        m_s = s != nullptr ? s : Str();
        return *this;
    }
    CStringT& operator=(Ch c) {
        m_s.assign(1, c);
        return *this;
    }
    CStringT& operator+=(const CStringT& s) {
        m_s += s.m_s;
        return *this;
    }
    CStringT& operator+=(const Ch* s) {
        if (s != nullptr)
            m_s += s;
        return *this;
    }
    CStringT& operator+=(Ch c) {
        m_s += c;
        return *this;
    }

    friend CStringT operator+(const CStringT& a, const CStringT& b) {
        return CStringT(a.m_s + b.m_s);
    }
    friend CStringT operator+(const CStringT& a, const Ch* b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const Ch* a, const CStringT& b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(const CStringT& a, Ch b) {
        CStringT r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, const Ch* b) {
        return a.m_s == (b != nullptr ? b : Str());
    }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.m_s != b.m_s; }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }

    // Unlike in ==, s must not be null here; the sign of the result gives the order, and its size
    // means nothing.
    int Compare(const Ch* s) const { return m_s.compare(s); }
    // Case-insensitive in the "C" locale: ASCII letters fold.
    int CompareNoCase(const Ch* s) const {
        Str a = Lowered(m_s), b = Lowered(Str(s));
        // Both sides are folded to lower case, so "_" (0x5F) sorts before "Z", which is compared
        // as "z" (0x7A).
        return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    }

    CStringT Left(int n) const { return CStringT(m_s.substr(0, Clamp(n))); }
    CStringT Right(int n) const {
        size_t k = Clamp(n);
        return CStringT(m_s.substr(m_s.size() - k));
    }
    CStringT Mid(int first) const { return Mid(first, GetLength()); }
    CStringT Mid(int first, int count) const {
        // substr throws for a start behind the end, which the clamp rules out, and cuts an
        // overlong count itself. A negative first does not shorten count: Mid(-2, 3) of "abcdef"
        // is "abc".
        size_t f = Clamp(first);
        return CStringT(m_s.substr(f, static_cast<size_t>(std::max(count, 0))));
    }
    int Find(Ch c, int start = 0) const { return Pos(m_s.find(c, Clamp(start))); }
    int Find(const Ch* s, int start = 0) const { return Pos(m_s.find(s, Clamp(start))); }
    int ReverseFind(Ch c) const { return Pos(m_s.rfind(c)); }

    // White space is that of the "C" locale: blank, \t, \n, \v, \f, \r.
    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < m_s.size() && IsSpace(m_s[i]))
            ++i;
        m_s.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        size_t n = m_s.size();
        while (n > 0 && IsSpace(m_s[n - 1]))
            --n;
        m_s.erase(n);
        return *this;
    }
    CStringT& Trim() {
        TrimRight();
        return TrimLeft();
    }
    CStringT& MakeLower() {
        m_s = Lowered(m_s);
        return *this;
    }
    CStringT& MakeUpper() {
        for (auto& c : m_s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<Ch>(c - 'a' + 'A');
        return *this;
    }
    int Replace(const Ch* from, const Ch* to) {
        // The copies keep both texts intact even if from or to points into this string, which
        // changes below.
        Str f(from), t(to);
        // An empty search text would match at every position, and the loop would not end.
        if (f.empty())
            return 0;
        int count = 0;
        // The search goes on behind the inserted text, so a replacement that contains the search
        // text still ends: "a" to "aa" turns "aba" into "aabaa" and returns 2.
        for (size_t p = m_s.find(f); p != Str::npos; p = m_s.find(f, p + t.size())) {
            m_s.replace(p, f.size(), t);
            ++count;
        }
        return count;
    }
    int Replace(Ch from, Ch to) {
        int count = 0;
        for (auto& c : m_s)
            if (c == from) {
                c = to;
                ++count;
            }
        return count;
    }
    int Insert(int index, const Ch* s) {
        m_s.insert(Clamp(index), s);
        return GetLength();
    }
    // Returns the length that is left: Delete(4, 10) on "abcdef" removes "ef" and returns 4.
    int Delete(int index, int count = 1) {
        size_t i = Clamp(index);
        m_s.erase(i, static_cast<size_t>(std::max(count, 0)));
        return GetLength();
    }

    void Format(const Ch* format, ...) {
        va_list ap;
        va_start(ap, format);
        // The result is complete before m_s is replaced, so an argument may point into this
        // string; a failed format leaves it empty.
        m_s = plat::FormatV(format, ap);
        va_end(ap);
    }
    void AppendFormat(const Ch* format, ...) {
        va_list ap;
        va_start(ap, format);
        m_s += plat::FormatV(format, ap);
        va_end(ap);
    }

    // Direct access for the platform's fill-a-buffer functions. The buffer
    // holds at least minLength + 1 units; ReleaseBuffer(-1) takes the
    // length up to the first zero.
    Ch* GetBuffer(int minLength = 0) {
        // Grows but does not shrink, and the added zeros count in GetLength until ReleaseBuffer:
        // on an empty string, GetBuffer(260) filled with "abc" has length 260, and 3 after the
        // release.
        if (static_cast<int>(m_s.size()) < minLength)
            m_s.resize(static_cast<size_t>(minLength));
        return m_s.data();
    }
    Ch* GetBufferSetLength(int length) {
        m_s.resize(static_cast<size_t>(std::max(length, 0)));
        return m_s.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        if (newLength < 0) {
            // The string's own terminator ends the search at the latest, so a buffer filled to its
            // last unit keeps its full length.
            newLength = static_cast<int>(std::char_traits<Ch>::length(m_s.c_str()));
        }
        m_s.resize(static_cast<size_t>(newLength));
    }

private:
    static bool IsSpace(Ch c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
    static Str Lowered(Str s) {
        for (auto& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<Ch>(c - 'A' + 'a');
        return s;
    }
    // For "abc", -1 becomes 0 and 9 becomes 3; the length itself is allowed, as the position
    // behind the last unit.
    size_t Clamp(int n) const { return static_cast<size_t>(std::clamp(n, 0, GetLength())); }
    static int Pos(size_t p) { return p == Str::npos ? -1 : static_cast<int>(p); }
    static Str Convert(const Other* s) {
        if (s == nullptr)
            return Str();
        // The branch not taken is discarded for each Ch; a plain if would not compile, since
        // ToAnsi takes wide text and ToWide narrow.
        if constexpr (std::is_same_v<Ch, char>)
            return plat::ToAnsi(s);
        else
            return plat::ToWide(s);
    }

    Str m_s;
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
#ifdef _MBCS
using CString = CStringA;
#else
using CString = CStringW;
#endif
