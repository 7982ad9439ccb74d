/*
 * Keeps one clipboard record for the process, holding the open flag and the block taken over, and
 * passes the text on to the presenter. Setting data converts the block to UTF-8 and publishes it;
 * emptying frees the block and publishes an empty text.
 */
#include "platform/window/clipboard.h"

#include <cstring>
#include <string>

#include "platform/base/code_page.h"
#include "platform/window/detail/window_system.h"

namespace {

struct Clipboard {
    bool open = false;
    HGLOBAL data = nullptr;  // taken over by SetClipboardData
};

Clipboard& TheClipboard() {
    static Clipboard clipboard;
    return clipboard;
}

void Release(Clipboard& c) {
    if (c.data != nullptr) {
        GlobalFree(c.data);
        c.data = nullptr;
    }
}

void Publish(const std::string& utf8) {
    plat::WindowSystem& ws = plat::TheWindowSystem();
    // Without an open presenter the text goes nowhere, though the record still keeps the block.
    if (ws.presenterOpen) {
        ws.presenter->SetClipboardText(utf8);
    }
}

}  // namespace

BOOL OpenClipboard(HWND) {
    Clipboard& c = TheClipboard();
    if (c.open || !plat::OnUiThread()) {
        return FALSE;
    }
    c.open = true;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = TheClipboard();
    if (!c.open) {
        return FALSE;
    }
    c.open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = TheClipboard();
    if (!c.open) {
        return FALSE;
    }
    Release(c);
    Publish(std::string());
    return TRUE;
}

HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem) {
    Clipboard& c = TheClipboard();
    SIZE_T size = 0;
    const BYTE* bytes = plat::GlobalBytes(hMem, &size);
    // Refused before anything changes, so the caller still owns hMem.
    if (!c.open || uFormat != CF_TEXT || bytes == nullptr) {
        return nullptr;
    }
    // A block of 8 bytes holding "abc" and a zero gives length 3; with no zero byte all 8 count.
    const void* end = std::memchr(bytes, 0, size);
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const BYTE*>(end) - bytes) : size;
    const std::string ansi(reinterpret_cast<const char*>(bytes), length);
    // Handing in the block already held must not free it.
    if (c.data != hMem) {
        Release(c);
        c.data = hMem;
    }
    Publish(plat::AnsiToUtf8(ansi));
    return hMem;
}
