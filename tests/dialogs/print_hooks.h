#pragma once
// Printing under test as a person prints: the list chosen in the choice dialog by clicks, and a
// PDF file chosen as the printer in place of the print dialog.

#include "dialogs/main_window_access.h"
#include "dialogs/print_commands.h"
#include "dialogs/select_print.h"

#include <gtest/gtest.h>
#include <utility>

#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace cantrevo::test {

// Clicks a radio button on its round indicator, which takes the click however wide the layout
// stretches the button.
inline void clickRadioButton(QRadioButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
}

// Answers the choice dialog with a click on the list's button, then one on Print.
inline SelectPrint::ShowHook choose(WindowList list) {
    return [list](SelectPrint& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        clickRadioButton(list == WindowList::Audition ? dialog.rbAuditionList() : dialog.rbPassedList());
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
        return dialog.result();
    };
}

// While it lives, the print dialog is answered by choosing file as a PDF printer, and accepted
// unless accept is cleared.
class PrintToPdf {
public:
    explicit PrintToPdf(QString pdf) : file(std::move(pdf)) {
        previous_ = setPrintDialogHook([this](QPrinter& printer) {
            ++runs;
            if (printer.outputFormat() != QPrinter::PdfFormat)
                printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return accept;
        });
    }
    ~PrintToPdf() { setPrintDialogHook(std::move(previous_)); }
    PrintToPdf(const PrintToPdf&) = delete;
    PrintToPdf& operator=(const PrintToPdf&) = delete;

    QString file;
    bool accept = true;
    int runs = 0;

private:
    PrinterDialogHook previous_;
};

// While it lives, the choice dialog runs hook in place of its modal run, counting the runs.
class AnsweredListChoice {
public:
    explicit AnsweredListChoice(SelectPrint::ShowHook answer) : hook(std::move(answer)) {
        previous_ = SelectPrint::setShowHook([this](SelectPrint& dialog) {
            ++shown;
            return hook(dialog);
        });
    }
    ~AnsweredListChoice() { SelectPrint::setShowHook(std::move(previous_)); }
    AnsweredListChoice(const AnsweredListChoice&) = delete;
    AnsweredListChoice& operator=(const AnsweredListChoice&) = delete;

    SelectPrint::ShowHook hook;
    int shown = 0;

private:
    SelectPrint::ShowHook previous_;
};

} // namespace cantrevo::test
