// The connection manager: a synchronous request for the internet
// connection, answered by the PLAT_CONNMGR setting (tests) or at once.
#include "platform/shell/connection_manager.h"

#include <chrono>
#include <thread>

#include "platform/base/settings.h"
#include "platform/window/timer_queue.h"

const GUID IID_DestNetInternet = {
    0x436ef144, 0xb4fb, 0x4863, {0xa0, 0x41, 0x8f, 0x90, 0x5a, 0x62, 0xc5, 0x72}};

HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection,
                                       DWORD dwTimeout, DWORD* pdwStatus) {
    // A null pointer or a record whose cbSize was not set is turned away before anything is
    // written, so the caller's status keeps its old value on this path.
    if (pConnInfo == nullptr || phConnection == nullptr ||
        pConnInfo->cbSize != sizeof(CONNMGR_CONNECTIONINFO))
        return E_FAIL;
    const std::string mode = plat::Setting("PLAT_CONNMGR").value_or("");
    if (mode == "fail") {
        if (pdwStatus != nullptr)
            *pdwStatus = CONNMGR_STATUS_CONNECTIONFAILED;
        return E_FAIL;
    }
    if (mode == "timeout") {
        // On the virtual clock nothing sleeps: a test with a dwTimeout of 30000 returns at once
        // with that clock 30 seconds ahead.
        if (plat::VirtualClockInUse())
            plat::AdvanceVirtualClock(dwTimeout);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(dwTimeout));
        if (pdwStatus != nullptr)
            *pdwStatus = CONNMGR_STATUS_WAITINGCONNECTION;
        return static_cast<HRESULT>(0x80070102u);  // the wait's time-out
    }
    // One static object stands for the connection in successful calls, so callers share the same
    // handle and ConnMgrReleaseConnection has nothing to free.
    static plat::KernelObject connection;
    *phConnection = &connection;
    if (pdwStatus != nullptr)
        *pdwStatus = CONNMGR_STATUS_CONNECTED;
    return S_OK;
}

HRESULT ConnMgrReleaseConnection(HANDLE, LONG) {
    return S_OK;
}
