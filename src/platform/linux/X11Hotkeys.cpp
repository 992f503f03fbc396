#include "X11Hotkeys.h"

namespace tw {

int X11Hotkeys::addAtom(const QString& name) {
    Q_UNUSED(name);
    return 0;
}

void X11Hotkeys::deleteAtom(int id) { Q_UNUSED(id); }

bool X11Hotkeys::registerHotkey(int id, unsigned modifiers, int virtualKey) {
    Q_UNUSED(id);
    Q_UNUSED(modifiers);
    Q_UNUSED(virtualKey);
    return false;
}

void X11Hotkeys::unregisterHotkey(int id) { Q_UNUSED(id); }

} // namespace tw
