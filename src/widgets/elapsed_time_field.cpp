/*
 * Shows a time in a read-only line edit whose fixed width is measured from its font and style, at
 * construction and again on a change of either, and not from the text shown.
 */
#include "widgets/elapsed_time_field.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

namespace cantrevo {
namespace {

// The longest times shown, below and from one hour on; the digits are measured at their widest.
const char* const widestTimes[] = {" 00:00.000", " 0:00:00.000"};
constexpr int fontPx = 14;
const QColor maroon(128, 0, 0);

} // namespace

ElapsedTimeField::ElapsedTimeField(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
    setAlignment(Qt::AlignCenter);
    QFont digits(QStringLiteral("Arial"));
    digits.setStyleHint(QFont::SansSerif);
    digits.setPixelSize(fontPx);
    setFont(digits);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, maroon);
    setPalette(colours);
    reset();
    // Measured here as well, in case setFont left the font as it was and raised no change event.
    fitWidth();
}

QString ElapsedTimeField::restingText() {
    return QStringLiteral(" 0:00:000");
}

void ElapsedTimeField::reset() {
    setText(restingText());
}

void ElapsedTimeField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitWidth();
}

void ElapsedTimeField::fitWidth() {
    const QFontMetrics metrics(font());
    int textPx = 0;
    for (const char* pattern : widestTimes) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            QString time = QString::fromLatin1(pattern);
            // Digits may differ in width, so each is tried in every place: for 1 the patterns
            // become " 11:11.111" and " 1:11:11.111".
            time.replace(QLatin1Char('0'), QLatin1Char(digit));
            textPx = std::max(textPx, metrics.horizontalAdvance(time));
        }
    }
    // Room for the frame and margins the style gives a line edit, plus the cursor's width.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    const QSize content(textPx + margins.left() + margins.right() + 4, metrics.height());
    // The style turns the content size into that of the whole field; just the width is fixed, so
    // the height stays with the layout.
    setFixedWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, this).width());
}

} // namespace cantrevo
