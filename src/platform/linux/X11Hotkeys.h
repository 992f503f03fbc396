#pragma once

#include <QString>

#include <functional>

namespace tw {

// Global hotkeys grabbed on the X11 root window.
class X11Hotkeys {
public:
    int addAtom(const QString& name);
    void deleteAtom(int id);
    bool registerHotkey(int id, unsigned modifiers, int virtualKey);
    void unregisterHotkey(int id);
    void setHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }

private:
    std::function<void(int)> handler_;
};

} // namespace tw
