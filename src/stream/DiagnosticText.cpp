// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiagnosticText.h"

namespace tw {

// Copies the text once from left to right, taking a CR LF pair as one break, so empty input yields
// just CR LF and a text already ending in a break gains another.
std::string withCrLfLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    out += "\r\n";
    return out;
}

} // namespace tw
