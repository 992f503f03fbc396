// SPDX-License-Identifier: GPL-3.0-or-later
#include "SupportValues.h"

#include "MakerValues.h"

#include <QUrl>

namespace tw {

namespace {
// Turns the build's configured texts into trimmed strings, and supplies the placeholder for an
// empty one and the referral link.
QString fromBuild(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())).trimmed();
}
} // namespace

SupportValues builtInSupportValues() {
    // Filled by position, so the order must match the fields of SupportValues.
    return {fromBuild(maker::EthAddress), fromBuild(maker::BtcAddress),
            fromBuild(maker::DotAddress), fromBuild(maker::ContactEmail),
            fromBuild(maker::BybitRef),   fromBuild(maker::BinanceRef)};
}

QString shownValue(const QString& value) {
    return value.isEmpty() ? QString::fromUtf16(NotSetText) : value;
}

QString referralUrl(const QString& page, const QString& code) {
    if (code.isEmpty())
        return page;
    // Encoding leaves only ASCII, so fromLatin1 loses nothing; "a&b" becomes "a%26b".
    return page + QStringLiteral("?ref=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

} // namespace tw
