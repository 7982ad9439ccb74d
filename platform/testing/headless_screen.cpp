/*
 * Routes paint and erase messages to SolidWnd's handlers through its message map.
 */
#include "platform/testing/headless_screen.h"

namespace wtest {

BEGIN_MESSAGE_MAP(SolidWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

}  // namespace wtest
