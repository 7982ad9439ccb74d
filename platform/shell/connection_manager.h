// The connection manager's synchronous request for a network connection.
//
// There is no connection manager here: the request succeeds at once. For
// tests the setting PLAT_CONNMGR makes it fail ("fail") or run into its
// time-out ("timeout", after waiting the given time; on the virtual clock
// the wait only advances that clock).
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/threads/kernel_object.h"

#ifndef PLAT_HRESULT_DEFINED
#define PLAT_HRESULT_DEFINED
using HRESULT = LONG;
#define S_OK (static_cast<HRESULT>(0))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// The Internet destination network.
extern const GUID IID_DestNetInternet;

#define CONNMGR_PARAM_GUIDDESTNET 0x1
#define CONNMGR_PARAM_MAXCOST 0x2
#define CONNMGR_FLAG_PROXY_HTTP 0x1
#define CONNMGR_FLAG_PROXY_WAP 0x2
#define CONNMGR_FLAG_PROXY_SOCKS4 0x4
#define CONNMGR_FLAG_PROXY_SOCKS5 0x8
#define CONNMGR_PRIORITY_USERINTERACTIVE 0x08000
#define CONNMGR_STATUS_UNKNOWN 0x00
#define CONNMGR_STATUS_CONNECTED 0x10
#define CONNMGR_STATUS_WAITINGCONNECTION 0x40
#define CONNMGR_STATUS_CONNECTIONFAILED 0x21

// The request record in the handheld's 32-bit layout (64 bytes): the
// notification window and parameter are 32-bit values there and unused
// here.
struct CONNMGR_CONNECTIONINFO {
    DWORD cbSize;
    DWORD dwParams;
    DWORD dwFlags;
    DWORD dwPriority;
    BOOL bExclusive;
    BOOL bDisabled;
    GUID guidDestNet;
    DWORD hWnd;
    UINT uMsg;
    DWORD lParam;
    ULONG ulMaxCost;
    ULONG ulMinRcvBw;
    ULONG ulMaxConnLatency;
};
static_assert(sizeof(CONNMGR_CONNECTIONINFO) == 64, "the handheld's request record");

// Waits at most dwTimeout ms. The handle is the connection's; it stays
// valid for the program's run.
HRESULT ConnMgrEstablishConnectionSync(CONNMGR_CONNECTIONINFO* pConnInfo, HANDLE* phConnection,
                                       DWORD dwTimeout, DWORD* pdwStatus);
HRESULT ConnMgrReleaseConnection(HANDLE hConnection, LONG lCache);
