// The base of the windows that draw themselves: the controls, the message
// box, the shell's bars, and whatever control comes next (a list view, a
// header, a menu). Such a window writes only its own Paint and its own
// handling of messages:
//
//   class CStatic : public plat::PaintedWindow<> {
//   protected:
//       void Paint(CPaintDC& dc, const CRect& client) override {
//           dc.FillSolidRect(&client, RGB(255, 255, 255));
//           ...
//       }
//       std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
//           if (message == WM_SETTEXT) { ...; return TRUE; }
//           return std::nullopt;  // the default processing
//       }
//   };
//
// What the base does with a message that no message-map entry took
// (DefWindowProc):
// - WM_PAINT opens the paint context, hands it and the client rectangle to
//   Paint and closes it again, also when Paint ended with the window
//   destroyed (an owner-drawn button whose owner ends the dialog): after
//   Paint nothing of the object is touched. No context (a window that is
//   hidden or covered, or another thread): Paint is not called.
// - WM_ERASEBKGND goes to EraseBackground with the context it carries. The
//   default is the window system's own erase (the window colour); a window
//   whose Paint covers the whole client area answers TRUE without drawing,
//   one that shows its parent's brush behind Paint fills with it.
// - Any other message goes to Handle; what Handle leaves (nullopt) goes to
//   Base::DefWindowProc, the default processing of the base class (CWnd,
//   or CDialog for a box).
// Input arrives in Handle as the messages themselves (WM_LBUTTONDOWN,
// WM_KEYDOWN, WM_CHAR ...), and NotifyParent tells the parent what
// happened, as WM_COMMAND with a notification code or as WM_NOTIFY.
// User-interface thread only, like every window.
#pragma once

#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/window/wnd.h"

namespace plat {

template <class Base = CWnd>
class PaintedWindow : public Base {
public:
    using Base::Base;

protected:
    virtual void Paint(CPaintDC& dc, const CRect& client) = 0;

    virtual BOOL EraseBackground(CDC& dc, const CRect& client) {
        (void)client;
        return static_cast<BOOL>(
            Base::DefWindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0));
    }

    virtual std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam) {
        (void)message;
        (void)wParam;
        (void)lParam;
        return std::nullopt;
    }

    // WM_COMMAND to the parent: this window's id and the notification code.
    void NotifyParent(UINT code) {
        if (CWnd* parent = this->GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(this->GetDlgCtrlID(), code),
                                reinterpret_cast<LPARAM>(this->m_hWnd));
    }
    // WM_NOTIFY to the parent, the header's sender filled in; the parent's
    // answer (0 without a parent).
    LRESULT NotifyParent(NMHDR& header) {
        CWnd* parent = this->GetParent();
        if (parent == nullptr)
            return 0;
        header.hwndFrom = this->m_hWnd;
        header.idFrom = static_cast<UINT_PTR>(this->GetDlgCtrlID());
        return parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            PaintNow();
            return 0;
        }
        if (message == WM_ERASEBKGND) {
            CDC dc;
            dc.Attach(reinterpret_cast<HDC>(wParam));
            CRect client;
            this->GetClientRect(&client);
            const BOOL erased = EraseBackground(dc, client);
            dc.Detach();
            return erased;
        }
        if (std::optional<LRESULT> result = Handle(message, wParam, lParam))
            return *result;
        return Base::DefWindowProc(message, wParam, lParam);
    }

private:
    void PaintNow() {
        CPaintDC dc(this);
        if (dc.GetSafeHdc() == nullptr)
            return;
        CRect client;
        this->GetClientRect(&client);
        Paint(dc, client);
    }
};

}  // namespace plat
