/*
 * Prints a double in Qt's default locale, with digit grouping forced on.
 */
#include "NumberFormat.h"

#include <QLocale>

namespace tw {

QString formatN(double value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

} // namespace tw
