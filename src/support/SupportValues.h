// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maker's values shown by the support dialog and used by the referral
// buttons, and the small rules around them. No widgets here.

#include <QString>

namespace tw {

struct SupportValues {
    QString ethAddress;
    QString btcAddress;
    QString dotAddress;
    QString contactEmail;
    QString bybitRef;
    QString binanceRef;
};

// What this build was configured with (all empty by default).
SupportValues builtInSupportValues();

// Shown in place of a value the build does not carry. An invented address
// would send money nobody can take out again.
inline constexpr char16_t NotSetText[] = u"not set in this build";
QString shownValue(const QString& value);

// clang-format off
inline constexpr char16_t BybitSignUpPage[]   = u"https://www.bybit.com/app/register";
inline constexpr char16_t BinanceSignUpPage[] = u"https://www.binance.com/en/register";
// clang-format on

// The sign-up page with "?ref=" and the code, or the bare page without a code.
QString referralUrl(const QString& page, const QString& code);

} // namespace tw
