#include "X11Pointer.h"

namespace tw::X11Pointer {

void clickLeftAt(int x, int y) {
    (void)x;
    (void)y;
}

} // namespace tw::X11Pointer
