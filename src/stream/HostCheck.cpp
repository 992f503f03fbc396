// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostCheck.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <optional>

namespace tw {

namespace {

using IpBytes = std::array<unsigned char, 16>;

std::optional<std::pair<int, IpBytes>> parseIp(std::string_view text) {
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // inet_pton needs a terminating null, which a view does not promise.
    const std::string s(text);
    IpBytes bytes{};
    if (inet_pton(AF_INET, s.c_str(), bytes.data()) == 1)
        return std::pair{AF_INET, bytes};
    if (inet_pton(AF_INET6, s.c_str(), bytes.data()) == 1)
        return std::pair{AF_INET6, bytes};
    return std::nullopt;
}

std::string_view withoutTrailingDot(std::string_view name) {
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    return name;
}

// Folds ASCII letters only, whatever the locale. The size test comes first, as std::equal would
// otherwise read past a shorter b.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

bool ipMatches(const std::pair<int, IpBytes>& host, const std::vector<std::string>& presented) {
    return std::any_of(presented.begin(), presented.end(), [&](const std::string& text) {
        // Parsed bytes are compared, not text, so "::1" equals "0:0:0:0:0:0:0:1". An entry that
        // does not parse matches nothing.
        const auto ip = parseIp(text);
        return ip && *ip == host;
    });
}

} // namespace

bool dnsNameMatches(std::string_view host, std::string_view pattern) {
    host = withoutTrailingDot(host);
    pattern = withoutTrailingDot(pattern);
    if (host.empty() || pattern.empty())
        return false;
    // Without a leading "*." a star anywhere rules the pattern out, so "w*.example.com" matches no
    // host.
    if (pattern.substr(0, 2) != "*.")
        return pattern.find('*') == std::string_view::npos && equalsIgnoringCase(host, pattern);
    const std::string_view suffix = pattern.substr(1); // ".example.com"
    // At least two labels under the wildcard, and no other '*'.
    if (suffix.find('*') != std::string_view::npos || suffix.find('.', 1) == std::string_view::npos)
        return false;
    const auto firstDot = host.find('.');
    if (firstDot == std::string_view::npos || firstDot == 0)
        return false;
    // For "*.example.com", host a.example.com leaves ".example.com" and matches, while
    // a.b.example.com leaves ".b.example.com" and does not.
    return equalsIgnoringCase(host.substr(firstDot), suffix);
}

bool certificateMatchesHost(std::string_view host, const CertificateNames& names) {
    const bool hasAltNames = !names.dnsNames.empty() || !names.ipAddresses.empty();
    // An address is compared only with addresses, so no wildcard can cover it. Beside DNS
    // alternative names alone, the address list is empty and the answer is false.
    if (const auto ip = parseIp(host))
        return hasAltNames ? ipMatches(*ip, names.ipAddresses) : ipMatches(*ip, names.commonNames);
    const auto& presented = hasAltNames ? names.dnsNames : names.commonNames;
    return std::any_of(presented.begin(), presented.end(),
                       [&](const std::string& pattern) { return dnsNameMatches(host, pattern); });
}

} // namespace tw
