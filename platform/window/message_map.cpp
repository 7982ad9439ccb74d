// Message maps and run-time classes: the lookup of a message's entry
// through a class's table and its bases'.
#include "platform/window/message_map.h"

#include "platform/window/wnd.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pClass) const {
    // Classes are compared by the address of their record, not by name; a null pClass gives FALSE,
    // since the walk ends before comparing it.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == pClass)
            return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // The zero nMessage stops FindMessageEntry's scan of a table; the null base pointer in map
    // stops its walk along the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, WPARAM wParam, LPARAM lParam) {
    // A negative code casts to the same UINT that ON_CONTROL stores, so the two compare equal.
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (e == nullptr)
        return FALSE;
    LRESULT r = 0;
    // r is dropped; the return value tells only that an entry was found.
    e->pfn(this, wParam, lParam, r);
    return TRUE;
}

namespace plat {

const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    const bool routed = message == WM_COMMAND || message == WM_NOTIFY;
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) {
            // Tested before nMessage, which holds a single number: WM_CTLCOLORSTATIC (0x0138)
            // finds the ON_WM_CTLCOLOR entry by its range 0x0132 to 0x0138, though nMessage there
            // is 0x0132.
            if (e->nCode == kMessageRange) {
                if (!routed && message >= e->nID && message <= e->nLastID)
                    return e;
                continue;
            }
            if (e->nMessage != message)
                continue;
            if (!routed)
                return e;
            // Code and id must both fit: an ON_COMMAND_RANGE entry for 100 to 109 takes id 105
            // with code 0, but not with code 1.
            if (e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

}  // namespace plat
