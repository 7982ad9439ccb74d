// The module manager's application object: it runs the one dialog as the
// program's main window, and the program ends when the dialog closes.
//
// The one object of the program is theApp (brantel.cpp); a test program
// may bring an application object of its own.
#pragma once

#include "platform/app/win_app.h"

class CBrantelApp : public CWinApp {
public:
    CBrantelApp();

    // Runs the dialog; always FALSE, so that the framework ends the
    // program instead of running a message loop of its own.
    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};
