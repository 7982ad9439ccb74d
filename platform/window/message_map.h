// Message maps and run-time class information.
//
// A class that handles messages declares DECLARE_MESSAGE_MAP() and lists its
// entries between BEGIN_MESSAGE_MAP(theClass, baseClass) and
// END_MESSAGE_MAP(). Each map is a static table chained to its base class's
// table; a message is looked up from the most derived class's table down to
// the base's, each table in the order its entries are written, and the first
// matching entry handles it. Entries bind members through small generated
// functions, so handlers are checked against their expected signatures at
// compile time.
//
// Writing an entry macro of one's own (a control's notification, say):
// an entry {WM_COMMAND, code, id, id, handler}, where handler is a lambda
// [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) that calls the member
// through static_cast<ThisClass*>(t); ThisClass is the class whose map is
// being written (ON_CONTROL below is the pattern). Entries for WM_COMMAND
// and WM_NOTIFY match the notification code in nCode and the control id in
// nID..nLastID; other entries match nMessage alone (nCode 0) or nMessage and
// a range of message numbers (nCode kMessageRange, nID..nLastID).
//
// DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC give GetRuntimeClass(), which names
// the class and its base.
#pragma once

#include "platform/base/win_types.h"

class CCmdTarget;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;
    // True when this class is pClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pClass) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                      \
    const CRuntimeClass class_name::class##class_name = {                                   \
        #class_name, static_cast<int>(sizeof(class_name)), RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                              \
        return RUNTIME_CLASS(class_name);                                                   \
    }

using AfxHandler = void (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT& result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // 0 ends a table
    UINT nCode;     // notification code (WM_COMMAND, WM_NOTIFY) or kMessageRange
    UINT nID;       // first control id or message number
    UINT nLastID;   // last control id or message number
    AfxHandler pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace plat {
// nCode of entries that match a range of message numbers.
constexpr UINT kMessageRange = 0xFFFFFFFFu;
// The handler of msg in the chain starting at map, or null.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);
}  // namespace plat

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                     \
    { 0, 0, 0, 0, nullptr }                                                                   \
    }                                                                                         \
    ;                                                                                         \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, _messageEntries}; \
    return &messageMap;                                                                       \
    }

// The handler of ON_MESSAGE: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                        \
    {static_cast<UINT>(message), 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) { \
         r = static_cast<LRESULT>(static_cast<ThisClass*>(t)->memberFxn(w, l));               \
     }},

// Commands: void fn() for one id, void fn(UINT id) for a range.
#define ON_COMMAND(id, memberFxn)                                 \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), \
     [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) {              \
         static_cast<ThisClass*>(t)->memberFxn();                 \
         r = 1;                                                   \
     }},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                               \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast),         \
     [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {                        \
         static_cast<ThisClass*>(t)->memberFxn(static_cast<UINT>(LOWORD(w))); \
         r = 1;                                                               \
     }},
// A control's notification to its parent: void fn().
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                 \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
     [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) {                                           \
         static_cast<ThisClass*>(t)->memberFxn();                                              \
         r = 1;                                                                                \
     }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// WM_NOTIFY: void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                 \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), \
     [](CCmdTarget* t, WPARAM, LPARAM l, LRESULT& r) {                                        \
         r = 0;                                                                               \
         static_cast<ThisClass*>(t)->memberFxn(reinterpret_cast<NMHDR*>(l), &r);              \
     }},

// Window messages with their handlers' usual signatures.
#define ON_WM_PAINT()                                                   \
    {WM_PAINT, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnPaint();                         \
         r = 0;                                                         \
     }},
#define ON_WM_ERASEBKGND()                                                                        \
    {WM_ERASEBKGND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {                    \
         r = static_cast<ThisClass*>(t)->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))); \
     }},
#define ON_WM_CTLCOLOR()                                                                 \
    {WM_CTLCOLORMSGBOX, plat::kMessageRange, WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC,       \
     [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {                                 \
         r = plat::CtlColorResult(static_cast<ThisClass*>(t)->OnCtlColor(                \
             CDC::FromHandle(reinterpret_cast<HDC>(w)),                                  \
             CWnd::FromHandle(reinterpret_cast<HWND>(l)), plat::CurrentCtlColorKind())); \
     }},
#define ON_WM_ACTIVATE()                                                                     \
    {WM_ACTIVATE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {               \
         static_cast<ThisClass*>(t)->OnActivate(static_cast<UINT>(LOWORD(w)),                \
                                                CWnd::FromHandle(reinterpret_cast<HWND>(l)), \
                                                HIWORD(w) != 0);                             \
         r = 0;                                                                              \
     }},
#define ON_WM_SETTINGCHANGE()                                                       \
    {WM_SETTINGCHANGE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnSettingChange(static_cast<UINT>(w),          \
                                                     reinterpret_cast<LPCTSTR>(l)); \
         r = 0;                                                                     \
     }},
#define ON_WM_SYSCOMMAND()                                                       \
    {WM_SYSCOMMAND, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnSysCommand(static_cast<UINT>(w), l);      \
         r = 0;                                                                  \
     }},
#define ON_WM_SIZE()                                                                     \
    {WM_SIZE, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {               \
         static_cast<ThisClass*>(t)->OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); \
         r = 0;                                                                          \
     }},
#define ON_WM_TIMER()                                                     \
    {WM_TIMER, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnTimer(static_cast<UINT_PTR>(w));   \
         r = 0;                                                           \
     }},
#define PLAT_MOUSE_ENTRY(msg, fn)                                                   \
    {msg, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {              \
         static_cast<ThisClass*>(t)->fn(                                            \
             static_cast<UINT>(w),                                                  \
             CPoint(static_cast<SHORT>(LOWORD(l)), static_cast<SHORT>(HIWORD(l)))); \
         r = 0;                                                                     \
     }},
#define ON_WM_LBUTTONDOWN() PLAT_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() PLAT_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MOUSEMOVE() PLAT_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_KEYDOWN()                                                                \
    {WM_KEYDOWN, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {          \
         static_cast<ThisClass*>(t)->OnKeyDown(static_cast<UINT>(w),                   \
                                               static_cast<UINT>(l & 0xFFFF),          \
                                               static_cast<UINT>((l >> 16) & 0xFFFF)); \
         r = 0;                                                                        \
     }},
#define ON_WM_CHAR()                                                                             \
    {WM_CHAR, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l, LRESULT& r) {                       \
         static_cast<ThisClass*>(t)->OnChar(static_cast<UINT>(w), static_cast<UINT>(l & 0xFFFF), \
                                            static_cast<UINT>((l >> 16) & 0xFFFF));              \
         r = 0;                                                                                  \
     }},
#define ON_WM_SETFOCUS()                                                                      \
    {WM_SETFOCUS, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {                  \
         static_cast<ThisClass*>(t)->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); \
         r = 0;                                                                               \
     }},
#define ON_WM_KILLFOCUS()                                                                      \
    {WM_KILLFOCUS, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) {                  \
         static_cast<ThisClass*>(t)->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))); \
         r = 0;                                                                                \
     }},
#define ON_WM_DESTROY()                                                   \
    {WM_DESTROY, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnDestroy();                         \
         r = 0;                                                           \
     }},
#define ON_WM_CLOSE()                                                   \
    {WM_CLOSE, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnClose();                         \
         r = 0;                                                         \
     }},
#define ON_WM_QUERYDRAGICON()                                                          \
    {WM_QUERYDRAGICON, 0, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM, LRESULT& r) {        \
         r = reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnQueryDragIcon()); \
     }},
#define ON_WM_DROPFILES()                                                     \
    {WM_DROPFILES, 0, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM, LRESULT& r) { \
         static_cast<ThisClass*>(t)->OnDropFiles(reinterpret_cast<HDROP>(w)); \
         r = 0;                                                               \
     }},

// The base of everything that handles messages. Its own map is empty and
// ends every chain.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    // The entry that handles the message, or null: walks this object's map
    // chain from the most derived class down.
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT code, UINT id) const {
        return plat::FindMessageEntry(GetMessageMap(), message, code, id);
    }
    // Routes a command or control notification (WM_COMMAND) through the map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
