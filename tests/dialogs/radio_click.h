#pragma once
// Clicks a radio button where a person does: on its round indicator, which takes the click
// however wide the layout stretches the button.

#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace cantrevo::test {

inline void clickRadioButton(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
}

} // namespace cantrevo::test
