// The viewer's application object: it runs the main dialog once as a
// modal dialog and the program ends when that dialog closes.
//
// The one object of the program is theApp (kalvon.cpp). Code reaches it
// through the framework's pointer to the current application object
// (AfxGetApp), so that a test program may bring an application of its own.
#pragma once

#include "platform/app/win_app.h"
#include "viewer/config.h"

class CKalvonApp : public CWinApp {
public:
    CKalvonApp();
    ~CKalvonApp() override;

    // Runs the main dialog; always FALSE, so the framework runs no message
    // loop of its own afterwards.
    BOOL InitInstance() override;

    // The settings dialog's texts, read once when the main dialog starts.
    CSetDialogText m_setText;

protected:
    DECLARE_MESSAGE_MAP()
};

// Asks the connection manager for an Internet connection and waits at most
// 30 s for it; TRUE on success. The connection stays for the program's run.
BOOL EstablishInternetConnection();
