/*
 * Formats numbers in the default locale; floatToStrDec shortens the finished text of generalText,
 * not the value.
 */
#include "components/decimal_text.h"

#include <QLocale>

namespace cantrevo {

QString generalText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

QString floatToStrDec(int digits, double value) {
    QString text = generalText(value);
    const QString separator = QLocale().decimalPoint();
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return text;
    // left() returns the whole text when fewer figures follow the separator.
    return text.left(at + separator.size() + digits);
}

} // namespace cantrevo
