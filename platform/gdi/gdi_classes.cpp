// The class library's drawing classes and the temporary wrappers they hand
// out for handles the caller does not own.
#include <cwchar>

#include "platform/base/code_page.h"
#include "platform/gdi/detail/gdi_records.h"
#include "platform/window/wnd.h"

namespace plat {

// Turns raw handles into class objects and forwards the drawing classes' calls to the global
// functions, storing the handles these return. Context wrappers sit in one table per thread and
// need no lock; object wrappers share one table for the whole process, guarded by g_wrapperLock. A
// wrapper is made when its handle is first asked for and handed out again until ForgetDcWrapper or
// ForgetObjectWrapper drops it. Those detach before erasing, since destroying a CGdiObject deletes
// the handle it still holds.
std::map<HDC, std::unique_ptr<CDC>>& DcWrappers() {
    thread_local std::map<HDC, std::unique_ptr<CDC>> m;
    return m;
}

// The wrappers handed out for handles the caller does not own. They never
// own their handle: whoever made the object deletes it, and a wrapper still
// here when the process ends lets go of its handle instead of deleting it.
struct ObjectWrapperMap : std::map<HGDIOBJ, std::unique_ptr<CGdiObject>> {
    ~ObjectWrapperMap() {
        for (auto& [handle, wrapper] : *this)
            wrapper->Detach();
    }
};

std::mutex g_wrapperLock;
// Hold g_wrapperLock for as long as the returned map or an iterator into it is in use.
ObjectWrapperMap& ObjectWrappers() {
    static ObjectWrapperMap m;
    return m;
}

void ForgetDcWrapper(HDC hdc) {
    auto& m = DcWrappers();
    auto it = m.find(hdc);
    if (it != m.end()) {
        it->second->Detach();
        m.erase(it);
    }
}

void ForgetObjectWrapper(HGDIOBJ h) {
    std::lock_guard<std::mutex> hold(g_wrapperLock);
    auto& m = ObjectWrappers();
    auto it = m.find(h);
    if (it != m.end()) {
        // Without this, erasing would run ~CGdiObject, whose ::DeleteObject call comes back here
        // for g_wrapperLock while this thread still holds it.
        it->second->Detach();
        m.erase(it);
    }
}

// One wrapper per handle, of the class that fits the object.
CGdiObject* WrapperFor(HGDIOBJ h) {
    if (h == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(g_wrapperLock);
    auto& m = ObjectWrappers();
    auto it = m.find(h);
    if (it == m.end()) {
        std::unique_ptr<CGdiObject> w;
        // The object's dynamic type picks the class, so the result can be cast to CBitmap, CBrush
        // or CFont to match; other kinds get a plain CGdiObject.
        if (dynamic_cast<GdiBitmap*>(h) != nullptr)
            w = std::make_unique<CBitmap>();
        else if (dynamic_cast<GdiBrush*>(h) != nullptr)
            w = std::make_unique<CBrush>();
        else if (dynamic_cast<GdiFont*>(h) != nullptr)
            w = std::make_unique<CFont>();
        else
            w = std::make_unique<CGdiObject>();
        w->Attach(h);
        it = m.emplace(h, std::move(w)).first;
    }
    // The map keeps ownership: the pointer is good until the handle's wrapper is forgotten, and
    // callers must not delete it.
    return it->second.get();
}

CFont* TemporaryFont(HFONT font) {
    return WrapperAs<CFont>(font);
}
CGdiObject* TemporaryObject(HGDIOBJ object) {
    return WrapperAs<CGdiObject>(object);
}

}  // namespace plat

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr)
        return FALSE;
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return ::DeleteObject(h);
}

// Attach overwrites m_hObject without releasing it, so call DeleteObject first if this brush
// already holds one. The font and bitmap creators below work the same way.
BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(::CreateSolidBrush(color));
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* lpLogFont) {
    return Attach(::CreateFontIndirectW(lpLogFont));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) {
    return Attach(::CreateFontIndirectA(lpLogFont));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC*) {
    LOGFONTW lf{};
    // 720 is 72 points to the inch times ten, as the size is in tenths: 90 (9 points) at 96 dots
    // per inch gives 90 * 96 / 720 = 12, stored as -12 to mean character height.
    lf.lfHeight = -MulDiv(nPointSize, plat::ScreenDpi(), 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName != nullptr)
        wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
    const std::wstring w = plat::AnsiToWide(lpszFaceName != nullptr ? lpszFaceName : "");
    return CreatePointFont(nPointSize, w.c_str(), pDC);
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount,
                           const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

// Releases nothing: a context left in m_hDC stays open until DeleteDC or a derived class's
// destructor ends it.
CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hDC) {
    if (hDC == nullptr)
        return nullptr;
    // The table is this thread's own, so two threads asking for the same handle get separate
    // wrappers.
    auto& m = plat::DcWrappers();
    auto it = m.find(hDC);
    if (it == m.end()) {
        auto w = std::make_unique<CDC>();
        w->Attach(hDC);
        it = m.emplace(hDC, std::move(w)).first;
    }
    return it->second.get();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr)
        return FALSE;
    HDC h = Detach();
    return ::DeleteDC(h);
}

// A null argument leaves the selection as it was. Otherwise the result wraps the object that was
// selected before; pass it back to restore it.
CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
    if (pObject == nullptr)
        return nullptr;
    return plat::TemporaryObject(::SelectObject(m_hDC, pObject->m_hObject));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (pBrush == nullptr)
        return nullptr;
    return plat::WrapperAs<CBrush>(::SelectObject(m_hDC, pBrush->m_hObject));
}

CFont* CDC::SelectObject(CFont* pFont) {
    if (pFont == nullptr)
        return nullptr;
    return plat::WrapperAs<CFont>(::SelectObject(m_hDC, pFont->m_hObject));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    if (pBitmap == nullptr)
        return nullptr;
    return plat::WrapperAs<CBitmap>(::SelectObject(m_hDC, pBitmap->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
    return plat::TemporaryObject(::SelectObject(m_hDC, GetStockObject(nIndex)));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF color) {
    // The brush goes straight to FillRect and is never selected, so the context's own brush stays
    // and this one can be deleted at once.
    HBRUSH b = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, lpRect, b);
    ::DeleteObject(b);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    // EndPaint runs only if BeginPaint gave a context, and gets the same m_ps that BeginPaint
    // filled.
    if (m_hDC != nullptr) {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

// Also made on another thread (a drawing thread's context for its window).
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(plat::SafeWindowHandle(pWnd)) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr)
        ::ReleaseDC(m_hWnd, Detach());
}
