// Items of a dialog template name their window class; these are the
// objects the window system makes for the standard classes.
#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/header_ctrl.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_ctrl.h"

namespace {

template <typename Control>
CWnd* Make() {
    return new Control();
}

struct Registration {
    Registration() {
        plat::RegisterControlClass(L"BUTTON", &Make<CButton>);
        plat::RegisterControlClass(L"STATIC", &Make<CStatic>);
        plat::RegisterControlClass(L"EDIT", &Make<CEdit>);
        plat::RegisterControlClass(L"COMBOBOX", &Make<CComboBox>);
        plat::RegisterControlClass(L"SysListView32", &Make<CListCtrl>);
        plat::RegisterControlClass(L"SysHeader32", &Make<CHeaderCtrl>);
    }
};

const Registration registration;

}  // namespace
