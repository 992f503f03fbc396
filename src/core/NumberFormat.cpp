// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberFormat.h"

#include <QLocale>

namespace tw {

// Formats amounts as text: with two decimals in the current default locale, or as whole dollars in
// fixed US form.
QString formatN(double value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

const QString& NumberText::of(double value) {
    const QLocale now;
    // The first call always formats, since an empty optional differs from any number.
    if (value_ != value || !(now == locale_)) {
        text_ = formatN(value);
        value_ = value;
        locale_ = now;
    }
    return text_;
}

QString formatUsd(double value) {
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return u'$' + english.toString(qRound64(value));
}

} // namespace tw
