// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Does a server certificate name the host we asked for? RFC 6125: the
// subject alternative names decide when there are any; the common name
// counts only when there are none.

#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct CertificateNames {
    std::vector<std::string> dnsNames;    // DNS subject alternative names
    std::vector<std::string> ipAddresses; // IP subject alternative names, as text
    std::vector<std::string> commonNames;
};

bool certificateMatchesHost(std::string_view host, const CertificateNames& names);

// One DNS name against one presented name; "*" only as the whole left-most
// label, never matching more than one label, never over a bare suffix.
bool dnsNameMatches(std::string_view host, std::string_view pattern);

} // namespace tw
