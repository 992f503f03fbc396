#pragma once

namespace tw::X11Pointer {

// Moves the pointer to (x, y) and clicks the left button there (XTest).
void clickLeftAt(int x, int y);

} // namespace tw::X11Pointer
