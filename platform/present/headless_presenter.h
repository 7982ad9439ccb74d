// The presenter of the tests: shows nothing and needs no display. Input
// comes from the test interface (test_interface.h), which queues events
// here; the loop takes them as it would take a desktop window's.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/present/presenter.h"

namespace plat {

class HeadlessPresenter : public Presenter {
public:
    bool Open(int width, int height, const std::string& title) override;
    void Present(const std::uint16_t* pixels, int width, int height, int stride,
                 const std::vector<IntRect>& damage) override;
    void WaitEvents(int timeoutMs, std::vector<InputEvent>& out) override;
    void Wake() override;
    void SetCursor(CursorKind cursor) override;
    void SetTitle(const std::wstring& title) override;
    bool SetClipboardText(const std::string& utf8) override;

    // For the test interface.
    void Queue(const InputEvent& event);
    CursorKind Cursor() const;
    std::wstring Title() const;
    std::string Clipboard() const;
    int Presents() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_woken = false;
    std::vector<InputEvent> m_events;
    CursorKind m_cursor = CursorKind::Arrow;
    std::wstring m_title;
    std::string m_clipboard;
    int m_presents = 0;
};

}  // namespace plat
