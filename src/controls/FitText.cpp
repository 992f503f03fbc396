// SPDX-License-Identifier: GPL-3.0-or-later
#include "FitText.h"

namespace tw::gauge {

QString dropLastCodePoint(const QString& S) {
    qsizetype cut = S.size() - 1;
    // A surrogate pair goes as a whole; half of one would leave a broken character. An unpaired
    // surrogate is dropped alone.
    if (cut > 0 && S.at(cut).isLowSurrogate() && S.at(cut - 1).isHighSurrogate())
        --cut;
    return cut <= 0 ? QString() : S.left(cut);
}

qsizetype codePointCount(const QString& S) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S.at(i).isHighSurrogate() && i + 1 < S.size() && S.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

QString FitText(const QString& S, int M, const TextWidth& width) {
    const auto fits = [&](const QString& text) { return width(text) <= M; };
    const QString dots = QStringLiteral("...");
    QString T = S;
    if (fits(T))
        return T;
    // At 10 pixels a character and M 40, "ABCDE" shrinks to "A", giving "A...". With M 20 this
    // loop still stops at "A", and the one below cuts "A..." to "A.".
    while (!fits(T + dots) && codePointCount(T) > 1)
        T = dropLastCodePoint(T);
    T += dots;
    // The empty check ends the loop when M is negative and nothing fits.
    while (!fits(T) && !T.isEmpty())
        T = dropLastCodePoint(T);
    return T;
}

bool isBlankCaption(const QString& S) {
    for (const QChar c : S)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace tw::gauge
