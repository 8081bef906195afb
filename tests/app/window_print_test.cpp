/*
 * Runs the window's print commands with the output sent to a PDF in a temporary folder and reads
 * page 1 of it back as text. The fixture answers the question which list to print with a fixed
 * choice and counts both the questions shown and the print runs. A test shows the window, fills
 * the lists where it needs entries, triggers a command and then looks at the text or at those
 * counters.
 */
#include "pdf_pages.h"
#include "print_hooks.h"
#include "window_fixture.h"

#include <gtest/gtest.h>
#include <vector>

#include <QAction>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

namespace cantrevo {
namespace {

class WindowPrint : public test::WindowTest {
protected:
    QString printedText() const {
        return test::pdfPageLines(pdf_.filePath(QStringLiteral("list.pdf")), 1).join(u'\n');
    }

    // Must stay above printing_, which takes its path from this folder while the members are built
    // in the order they are declared. The reverse order of destruction also keeps the folder until
    // printing_ is gone.
    QTemporaryDir pdf_;
    test::PrintToPdf printing_{pdf_.filePath(QStringLiteral("list.pdf"))};
    test::AnsweredListChoice choice_{test::choose(WindowList::Audition)};
};

TEST_F(WindowPrint, ThePrintButtonAsksForTheListAndPrintsIt) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2, 10);
    fillWithWaves(window.passedList(), 1, 10);
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbPrint")), Qt::LeftButton);
    EXPECT_EQ(choice_.shown, 1);
    EXPECT_EQ(window.printAudition(), WindowList::Audition);
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("Audition List Print - ")));
    EXPECT_TRUE(text.contains(window.entry(WindowList::Audition, 0)));
    EXPECT_TRUE(text.contains(window.entry(WindowList::Audition, 1)));
    EXPECT_FALSE(text.contains(window.entry(WindowList::Passed, 0)));
    EXPECT_EQ(window.statusText(2), QString());
}

TEST_F(WindowPrint, TheFileMenusPrintPrintsThePassedListAtFirst) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1, 10);
    fillWithWaves(window.passedList(), 1, 10);
    // The entries went straight into the lists, so the state of the commands is brought up to date
    // here. Triggering a disabled action does nothing and would leave no PDF to read.
    window.checkButtons();
    QAction* print = window.commandAction(QStringLiteral("Print1"));
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    EXPECT_EQ(choice_.shown, 0);
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("Passed List Print - ")));
    EXPECT_TRUE(text.contains(window.entry(WindowList::Passed, 0)));
    EXPECT_FALSE(text.contains(window.entry(WindowList::Audition, 0)));
}

TEST_F(WindowPrint, PrintSetupSetsUpTheWindowsPrinter) {
    MainWindow& window = showWindow();
    QPrinter* setUp = nullptr;
    // The hook writes to a local variable, so the previous hook has to be put back before the test
    // ends. The addresses are compared to show that setup gets the window's own printer and not a
    // copy.
    const PrinterDialogHook previous = setPrintSetupHook([&setUp](QPrinter& printer) {
        setUp = &printer;
        return true;
    });
    window.commandAction(QStringLiteral("PrintSetup1"))->trigger();
    setPrintSetupHook(previous);
    EXPECT_EQ(setUp, &window.printer());
    EXPECT_EQ(printing_.runs, 0);
}

TEST_F(WindowPrint, ThePrintButtonWhilePlayingAsksToStopFirst) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1);
    play(Qt::LeftButton);
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbPrint")), Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<QString>{QStringLiteral("Please Stop Playback First!")});
    EXPECT_EQ(choice_.shown, 0);
    EXPECT_EQ(printing_.runs, 0);
}

} // namespace
} // namespace cantrevo
