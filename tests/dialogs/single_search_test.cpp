#include "../named_cases.h"
#include "../qstring_printer.h"
#include "built_help.h"
#include "components/help_topics.h"
#include "components/help_window.h"
#include "dialog_test_support.h"
#include "dialogs/single_search.h"
#include "widgets/folder_edit.h"
#include "widgets/search_animation.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using namespace std::chrono_literals;

// Writes empty files at the relative paths below base, with their folders.
void writeFiles(const QString& base, const QStringList& relativePaths) {
    for (const QString& relative : relativePaths)
        test::writeFile(base + u'/' + relative);
}

// count files named take<n>.wav spread over folders f<k> below base.
QStringList manyFiles(int count, int perFolder) {
    // With 200 files and 10 to a folder, take15.wav lies in f1 and the last one, take199.wav, in
    // f19. The numbers run on from folder to folder, so no file name comes twice.
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(QStringLiteral("f%1/take%2.wav").arg(i / perFolder).arg(i));
    return files;
}

// Whether the top rows of the list's face hold dark pixels, as text drawn on a light face does.
bool showsText(QListView* list) {
    // Grabs what is painted rather than asking the model, so rows that are in the list but not yet
    // drawn do not count.
    const QImage face = list->viewport()->grab(QRect(0, 0, list->viewport()->width(), 40)).toImage();
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            if (qGray(face.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

// Sets the two fields these tests need; the others keep the values MountInfo starts with.
MountInfo driveAt(const QString& mountPoint, MountKind kind) {
    MountInfo drive;
    drive.mountPoint = mountPoint;
    drive.kind = kind;
    return drive;
}

// The search dialog over drives of the test's own, driven through its controls as a person would.
class SearchDialog : public ::testing::Test {
protected:
    QString path(const QString& relative) const { return dir.path() + u'/' + relative; }

    // Opens the dialog over the drives given so far; every entry of a search turns the event loop.
    SingleSearch& open() {
        // The function returns a copy of drives as it stands at the call. The tests fill drives
        // before they call open().
        dialog = std::make_unique<SingleSearch>(window, [this] { return drives; });
        // With no pause between turns of the event loop, the steps given to whileSearching get
        // their chance even in a search of a few dozen files.
        dialog->setLiveInterval(0ms);
        dialog->show();
        return *dialog;
    }

    template <class Widget>
    Widget* control(const char* name) const {
        // Looks a control up by type and object name, so a renamed control shows up when the test
        // runs and not when it is compiled; the name in the message tells which one.
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* label) const { return control<QLabel>(label)->text(); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QString status() const { return control<QStatusBar>("StatusBar1")->currentMessage(); }
    void click(const char* name) const { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    // Clicks a check box on its box, which lies at its left end however wide the layout makes it.
    void tick(const char* name) const {
        auto* box = control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }
    // What the window system sends when the user clicks the close box of the dialog's window.
    void clickCloseBox() const {
        // Goes to the window handle and not through dialog->close(), because the dialog treats the
        // two differently: during a search it refuses this one and obeys the other.
        QCloseEvent closeBox;
        QApplication::sendEvent(dialog->windowHandle(), &closeBox);
    }

    // Control+A selects the old text so that the first key typed replaces it.
    void type(const char* edit, const QString& text) const {
        QLineEdit* field = control<QLineEdit>(edit);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // An empty text has no key to type, so the selected text is deleted instead.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
    void searchFolder(const QString& folder, const QString& pattern = QStringLiteral("*.WAV")) {
        type("eSearchFilename", pattern);
        // Typing a folder also picks the Specific Directory button, so none has to be clicked.
        // Start comes last, and its click returns when the search has ended.
        type("deSpecDir", folder);
        click("bbStart");
    }

    // What the results list shows, first to last.
    QStringList results() const {
        QStringList paths;
        const QAbstractItemModel* shown = control<QListView>("lbresults")->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            paths.append(shown->index(row, 0).data().toString());
        // Each reading of the list also checks that the dialog's own results() says the same as
        // the rows shown.
        EXPECT_EQ(paths, dialog->results());
        return paths;
    }
    // For comparing matches where the order does not matter, since a file system may list its
    // entries in any order.
    static QStringList sorted(QStringList paths) {
        paths.sort();
        return paths;
    }

    // Runs step at every turn of the event loop until it returns true; the search that a click
    // then starts turns the loop at each entry it meets.
    void whileSearching(std::function<bool()> step) {
        // A child of the dialog, so a timer whose step never returns true goes away with it.
        auto* timer = new QTimer(dialog.get());
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(0);
        // step must return false until its moment has come, as it may run before the first match.
        // The timer is released with deleteLater because this code runs inside the timer's own
        // signal.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, step = std::move(step)] {
            if (step())
                timer->deleteLater();
        });
        timer->start();
    }

    QTemporaryDir dir;
    test::WindowStandIn window;
    test::MessageScript messages;
    std::vector<MountInfo> drives;
    // Declared last and so destroyed first, while the window, the messages and the drives it works
    // with are still there.
    std::unique_ptr<SingleSearch> dialog;
};

// Fixes the state that the other tests start from: all local drives chosen, subfolders included,
// the other kinds of drive left out, and no results.
TEST_F(SearchDialog, OpensWithItsCaptionsAndDefaults) {
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("fSingleSearch"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search for Wave File"));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->property("helpContext").toInt(), HelpContext::Search);

    EXPECT_EQ(control<QLineEdit>("eSearchFilename")->text(), QStringLiteral("*.WAV"));
    EXPECT_EQ(control<QLineEdit>("eSearchFilename")->maxLength(), 254);
    EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Search"));
    EXPECT_EQ(button("bbStart")->toolTip(), QStringLiteral("Start Search"));
    EXPECT_TRUE(button("bbStart")->isDefault());
    EXPECT_TRUE(control<QRadioButton>("rgDriveAllLocalDrives")->isChecked());
    EXPECT_EQ(control<QRadioButton>("rgDriveSpecificDrive")->text(), QStringLiteral("Specific Drive"));
    EXPECT_EQ(control<QRadioButton>("rgDriveSpecificDirectory")->text(),
              QStringLiteral("Specific Directory"));
    EXPECT_EQ(control<QRadioButton>("rgDriveAllLocalDrives")->text(), QStringLiteral("All Local Drives"));
    EXPECT_TRUE(control<QCheckBox>("cbSearchSubs")->isChecked());
    for (const char* box : {"cbIncludeNetwork", "cbIncludeRemoveable", "cbIncludeCdrom"})
        EXPECT_FALSE(control<QCheckBox>(box)->isChecked()) << box;
    EXPECT_EQ(control<QCheckBox>("cbIncludeRemoveable")->text(), QStringLiteral("Include Removeable Drives"));
    EXPECT_FALSE(control<SearchAnimation>("ffAnimate")->isVisible());
    EXPECT_FALSE(control<SearchAnimation>("ffAnimate")->active());
    for (const char* counter : {"lDrvsComplete", "lDirsComplete", "lNumFF"})
        EXPECT_EQ(text(counter), QStringLiteral("0")) << counter;
    EXPECT_EQ(control<DriveCombo>("dcSearch")->Color(), QColor(Qt::white));
    EXPECT_EQ(control<DriveCombo>("dcSearch")->Offset(), 4);

    EXPECT_EQ(button("bbClear")->toolTip(), QStringLiteral("Clear Results"));
    EXPECT_EQ(button("bbAddAudition")->text(), QStringLiteral("Add All to Audition List"));
    EXPECT_EQ(button("bbAddAudition")->toolTip(), QStringLiteral("Add to Audition List"));
    EXPECT_EQ(button("bbAddPassed")->text(), QStringLiteral("Add All to Passed List"));
    EXPECT_EQ(button("bbAddPassed")->toolTip(), QStringLiteral("Add Results to Passed List"));
    // These three work on the results and stay disabled as long as there are none.
    for (const char* name : {"bbClear", "bbAddAudition", "bbAddPassed"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
    EXPECT_EQ(button("bbHelp")->text(), QStringLiteral(" &Help"));
    EXPECT_EQ(button("bbExit")->text(), QStringLiteral(" E&xit"));

    EXPECT_TRUE(dialog->FileSearch().Recurse());
    // The edit shows *.WAV, but the search component behind it still has a filter of its own
    // before the first search.
    EXPECT_EQ(dialog->FileSearch().Filter(), QStringLiteral("*.*"));
}

TEST_F(SearchDialog, AnEmptyPatternDisablesTheSearchButton) {
    open();
    type("eSearchFilename", QString());
    EXPECT_FALSE(button("bbStart")->isEnabled());
    type("eSearchFilename", QStringLiteral("*.wav"));
    EXPECT_TRUE(button("bbStart")->isEnabled());
}

TEST_F(SearchDialog, SearchesAFolderAndTheFoldersBelowItByPattern) {
    // The pattern is *.WAV: endings in other letter cases match it, while .txt and .wave do not.
    writeFiles(path("top"), {"a.wav", "B.WAV", "c.txt", "sub/d.Wav", "sub/deeper/e.wav", "sub/notes.wave"});
    open();
    searchFolder(path("top"));

    EXPECT_EQ(sorted(results()), sorted({path("top/a.wav"), path("top/B.WAV"), path("top/sub/d.Wav"),
                                         path("top/sub/deeper/e.wav")}));
    EXPECT_EQ(text("lNumFF"), QStringLiteral("4"));
    // One count for each folder met and each match: sub, deeper and the four files.
    EXPECT_EQ(text("lDirsComplete"), QStringLiteral("6"));
    // A folder search completes no drive, so this counter stays at 0.
    EXPECT_EQ(text("lDrvsComplete"), QStringLiteral("0"));
    EXPECT_EQ(status(), QStringLiteral("Search Completed"));
    // A folder search may go on into other file systems mounted below the folder; the drive
    // searches further down keep to one.
    EXPECT_FALSE(dialog->FileSearch().stayOnFileSystem());
    EXPECT_FALSE(dialog->searching());
    EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Search"));
    EXPECT_EQ(button("bbStart")->toolTip(), QStringLiteral("Start Search"));
    EXPECT_FALSE(control<SearchAnimation>("ffAnimate")->isVisible());
    EXPECT_FALSE(control<SearchAnimation>("ffAnimate")->active());
    for (const char* name : {"bbStart", "bbClear", "bbAddAudition", "bbAddPassed", "bbExit"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
}

TEST_F(SearchDialog, WithoutSubDirectoriesSearchesTheFolderAlone) {
    writeFiles(path("top"), {"a.wav", "sub/b.wav"});
    open();
    // The box starts out ticked, so this click takes the tick away.
    tick("cbSearchSubs");
    searchFolder(path("top"));
    EXPECT_EQ(results(), QStringList{path("top/a.wav")});
}

TEST_F(SearchDialog, ASpecificDirectoryWithoutAFolderIsAskedFor) {
    writeFiles(path("top"), {"a.wav"});
    open();
    // Picks the button itself, since typing a folder would pick it too but would leave the edit
    // filled.
    click("rgDriveSpecificDirectory");
    click("bbStart");

    EXPECT_EQ(messages.questions(),
              (std::vector<test::Asked>{{MessageKind::Error,
                                         QStringLiteral("Please Select the Directory to Search"),
                                         MessageButton::OK, HelpContext::SelectFolderToSearch}}));
    EXPECT_TRUE(results().isEmpty());
    EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Search"));
    EXPECT_EQ(button("bbStart")->toolTip(), QStringLiteral("Start Search"));
    // Although nothing was searched, the dialog goes back to the state after a finished search,
    // with Search and Exit ready for use.
    EXPECT_EQ(status(), QStringLiteral("Search Completed"));
    EXPECT_FALSE(control<SearchAnimation>("ffAnimate")->isVisible());
    EXPECT_FALSE(dialog->searching());
    EXPECT_TRUE(button("bbExit")->isEnabled());
}

TEST_F(SearchDialog, SearchesTheChosenDriveOnItsOwnFileSystem) {
    writeFiles(path("first"), {"a.wav"});
    writeFiles(path("second"), {"b.wav", "inner/c.wav"});
    drives = {driveAt(path("first"), MountKind::Fixed), driveAt(path("second"), MountKind::Removable)};
    open();
    auto* combo = control<DriveCombo>("dcSearch");
    // One step down goes from the first drive to the second, and choosing a drive also moves the
    // radio button to Specific Drive.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Drive(), path("second"));
    EXPECT_TRUE(control<QRadioButton>("rgDriveSpecificDrive")->isChecked());

    click("bbStart");
    EXPECT_EQ(sorted(results()), sorted({path("second/b.wav"), path("second/inner/c.wav")}));
    EXPECT_TRUE(dialog->FileSearch().stayOnFileSystem());
    // Stays at 0 although a drive was searched: the counter moves when all drives are searched,
    // not for a single one.
    EXPECT_EQ(text("lDrvsComplete"), QStringLiteral("0"));
    EXPECT_EQ(text("lNumFF"), QStringLiteral("2"));
}

struct AllDrivesCase {
    const char* name;
    bool network;
    bool removable;
    bool cdRom;
    // Named in the order of the drive list, which is the order the results must have.
    QStringList searched; // the drives whose file was found
};

class SearchAllDrives : public SearchDialog, public ::testing::WithParamInterface<AllDrivesCase> {};

TEST_P(SearchAllDrives, TakesTheFixedDrivesAndTheKindsTicked) {
    // The fixed drives stand first and last, with the other kinds between them, so a search that
    // took the drives kind by kind would give another order.
    const std::vector<std::pair<QString, MountKind>> kinds = {
        {"fixed1", MountKind::Fixed}, {"network", MountKind::Network}, {"removable", MountKind::Removable},
        {"cdrom", MountKind::CdRom},  {"ramdisk", MountKind::RamDisk}, {"fixed2", MountKind::Fixed}};
    // Each drive holds one file of the same name, so the results tell which drives were searched
    // and in which order.
    for (const auto& [name, kind] : kinds) {
        writeFiles(path(name), {"x.wav"});
        drives.push_back(driveAt(path(name), kind));
    }
    open();
    const AllDrivesCase& row = GetParam();
    if (row.network)
        tick("cbIncludeNetwork");
    if (row.removable)
        tick("cbIncludeRemoveable");
    if (row.cdRom)
        tick("cbIncludeCdrom");
    click("bbStart");

    QStringList expected;
    for (const QString& drive : row.searched)
        expected.append(path(drive + QStringLiteral("/x.wav")));
    // In the order the drives are listed.
    EXPECT_EQ(results(), expected);
    // Counts the drives that were searched, not those in the list: with nothing ticked it reads 2
    // out of 6.
    EXPECT_EQ(text("lDrvsComplete"), QString::number(row.searched.size()));
    EXPECT_TRUE(dialog->FileSearch().stayOnFileSystem());
    EXPECT_EQ(status(), QStringLiteral("Search Completed"));
    EXPECT_TRUE(button("bbExit")->isEnabled());
}

// One row for each box alone, one for none and one for all. The RAM disk has no box and is left
// out even in the last row.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchAllDrives,
    ::testing::Values(
        AllDrivesCase{"NothingTickedSearchesTheFixedOnes", false, false, false, {"fixed1", "fixed2"}},
        AllDrivesCase{"NetworkTicked", true, false, false, {"fixed1", "network", "fixed2"}},
        AllDrivesCase{"RemovableTicked", false, true, false, {"fixed1", "removable", "fixed2"}},
        AllDrivesCase{"CdRomTicked", false, false, true, {"fixed1", "cdrom", "fixed2"}},
        AllDrivesCase{"AllTickedStillLeavesTheRamDisk",
                      true,
                      true,
                      true,
                      {"fixed1", "network", "removable", "cdrom", "fixed2"}}),
    named_cases::CaseName());

TEST_F(SearchDialog, ASecondSearchAppendsItsMatchesAndCountsAfresh) {
    writeFiles(path("one"), {"a.wav", "sub/b.wav"});
    writeFiles(path("two"), {"c.txt"});
    open();
    searchFolder(path("one"));
    const QStringList first = results();
    ASSERT_EQ(first.size(), 2);

    // This folder has no match: the counters start again at 0, but the earlier results stay and so
    // do the buttons that work on them.
    searchFolder(path("two"));
    EXPECT_EQ(results(), first);
    EXPECT_EQ(text("lNumFF"), QStringLiteral("0"));
    EXPECT_EQ(text("lDirsComplete"), QStringLiteral("0"));
    EXPECT_TRUE(button("bbAddAudition")->isEnabled());

    // Searching the same folder again appends its two matches a second time; the results list does
    // not sort out doubles.
    searchFolder(path("one"));
    EXPECT_EQ(results(), first + first);
    EXPECT_EQ(text("lNumFF"), QStringLiteral("2"));

    // Each path goes to the list once.
    messages.answer(MessageButton::No);
    // The audition list does sort them out: of the four results, two paths reach it. The answer No
    // then leaves all four in the results.
    click("bbAddAudition");
    EXPECT_EQ(sorted(window.entries(WindowList::Audition)), sorted(first));
    EXPECT_EQ(results().size(), 4);
}

// One row for each button with each way of answering the question about clearing; buttonName must
// be the button that fills list.
struct AddAllCase {
    const char* name;
    const char* buttonName;
    WindowList list;
    MessageButton answer;
};

class SearchAddAll : public SearchDialog, public ::testing::WithParamInterface<AddAllCase> {};

TEST_P(SearchAddAll, AddsTheNewPathsAndOffersToClearTheResults) {
    const AddAllCase& row = GetParam();
    writeFiles(path("top"), {"a.wav", "b.wav", "c.wav"});
    // One of the three files to be found is in the list beforehand, together with a path from
    // elsewhere. Adding must leave both in their places and append the two new ones, which makes
    // four entries.
    window.setEntries(row.list, {path("top/b.wav"), QStringLiteral("/elsewhere/z.wav")});
    open();
    searchFolder(path("top"));
    const QStringList found = results();
    ASSERT_EQ(found.size(), 3);

    messages.answer(row.answer);
    click(row.buttonName);
    // Worked out from the results in the order they are shown, as that is the order in which new
    // paths are appended.
    QStringList expected = {path("top/b.wav"), QStringLiteral("/elsewhere/z.wav")};
    for (const QString& file : found) {
        if (!expected.contains(file))
            expected.append(file);
    }
    EXPECT_EQ(window.entries(row.list), expected);
    const WindowList other = row.list == WindowList::Audition ? WindowList::Passed : WindowList::Audition;
    EXPECT_TRUE(window.entries(other).isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Complete"));

    EXPECT_EQ(messages.questions(), (std::vector<test::Asked>{{MessageKind::Confirmation,
                                                               QStringLiteral("Clear the Results List ?"),
                                                               MessageButton::Yes | MessageButton::No, 0}}));
    // Yes alone clears. No and None, the answer of a message that is closed without a button, both
    // keep the results and the buttons enabled.
    const bool cleared = row.answer == MessageButton::Yes;
    EXPECT_EQ(results().isEmpty(), cleared);
    for (const char* name : {"bbClear", "bbAddAudition", "bbAddPassed"})
        EXPECT_EQ(button(name)->isEnabled(), !cleared) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchAddAll,
    ::testing::Values(
        AddAllCase{"ToTheAuditionListAndClear", "bbAddAudition", WindowList::Audition, MessageButton::Yes},
        AddAllCase{"ToTheAuditionListAndKeep", "bbAddAudition", WindowList::Audition, MessageButton::No},
        AddAllCase{"ToThePassedListAndClear", "bbAddPassed", WindowList::Passed, MessageButton::Yes},
        AddAllCase{"ToThePassedListAndKeepOnClose", "bbAddPassed", WindowList::Passed, MessageButton::None}),
    named_cases::CaseName());

TEST_F(SearchDialog, NamesNoListCouldHoldAreRefusedWithAMessageNamingTheirFolder) {
    writeFiles(path("top"), {"a.wav", "new\nline.wav"});
    // The byte E9 followed by a full stop is not valid UTF-8. The name is put together as bytes,
    // since a QString would be encoded as valid text on its way to the file system.
    const QByteArray latin1 = QFile::encodeName(path("top")) + "/caf\xE9.wav";
    // The leading colons are needed, because inside the fixture the plain name open means the
    // method that shows the dialog.
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    open();
    searchFolder(path("top"));
    // The two odd names are refused at different points: the one that is not UTF-8 never becomes a
    // result, while the one with a line break does and is turned away when it is added to a list.
    EXPECT_EQ(sorted(results()), sorted({path("top/a.wav"), path("top/new\nline.wav")}));
    ASSERT_EQ(messages.asked.size(), 1U);
    EXPECT_EQ(messages.asked[0].kind, MessageKind::Warning);
    EXPECT_TRUE(messages.asked[0].text.contains(QStringLiteral("not UTF-8 text")));
    EXPECT_TRUE(messages.asked[0].text.contains(path("top")));

    // Answers are given in the order of the messages: OK for the warning about the line break,
    // then No for the question about clearing.
    messages.answer(MessageButton::OK);
    messages.answer(MessageButton::No);
    click("bbAddAudition");
    EXPECT_EQ(window.entries(WindowList::Audition), QStringList{path("top/a.wav")});
    // One message came from the search and two from adding.
    ASSERT_EQ(messages.asked.size(), 3U);
    EXPECT_TRUE(messages.asked[1].text.contains(QStringLiteral("line break")));
    EXPECT_TRUE(messages.asked[1].text.contains(path("top")));
    EXPECT_EQ(messages.asked[2].text, QStringLiteral("Clear the Results List ?"));
}

TEST_F(SearchDialog, ClearEmptiesTheResults) {
    writeFiles(path("top"), {"a.wav"});
    open();
    searchFolder(path("top"));
    click("bbClear");
    EXPECT_TRUE(results().isEmpty());
    // The buttons follow the list back: enabled by the match, disabled again once it is gone.
    for (const char* name : {"bbClear", "bbAddAudition", "bbAddPassed"})
        EXPECT_FALSE(button(name)->isEnabled()) << name;
}

TEST_F(SearchDialog, ShowsItsProgressWhileItSearches) {
    writeFiles(path("top"), manyFiles(200, 10));
    open();
    bool seen = false;
    // Counts the turns from the tenth result on. The size is tested first, so the count does not
    // move before that; the first such turn returns false and the second goes on to the checks.
    int turnsWithResults = 0;
    whileSearching([&] {
        // The list lays its new rows out at the turn after they came.
        if (results().size() < 10 || ++turnsWithResults < 2)
            return false;
        EXPECT_EQ(text("lNumFF"), QString::number(results().size()));
        // The list shows its first rows already: the top of its face holds the text of a path.
        EXPECT_TRUE(showsText(control<QListView>("lbresults")));
        EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Stop"));
        EXPECT_EQ(button("bbStart")->toolTip(), QStringLiteral("Stop Search"));
        EXPECT_TRUE(button("bbStart")->isEnabled());
        // Exit is disabled while the search runs, and the search button has become the Stop
        // button.
        EXPECT_FALSE(button("bbExit")->isEnabled());
        EXPECT_TRUE(control<SearchAnimation>("ffAnimate")->isVisible());
        EXPECT_TRUE(control<SearchAnimation>("ffAnimate")->active());
        // The status bar names the folder being searched, which lies in top and ends in a slash.
        EXPECT_TRUE(status().startsWith(path("top"))) << status().toStdString();
        EXPECT_TRUE(status().endsWith(u'/')) << status().toStdString();
        EXPECT_TRUE(dialog->searching());
        // The checks above sit in a timer's step. Without this flag the test would pass even if
        // the step never got as far as making them.
        seen = true;
        return true;
    });
    searchFolder(path("top"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(results().size(), 200);
}

TEST_F(SearchDialog, StopEndsTheSearchMidWay) {
    writeFiles(path("top"), manyFiles(200, 10));
    open();
    bool stopped = false;
    whileSearching([&] {
        if (results().size() < 5)
            return false;
        // During a search the same button stops it. This click comes from inside the event loop
        // that the first click's search is turning, so that search is still on the stack when it
        // returns.
        click("bbStart");
        // Winding down: the button waits for the walk to stop.
        EXPECT_FALSE(button("bbStart")->isEnabled());
        // The texts change at once, ahead of the walk's real end; the button itself is enabled
        // again when the walk is over, as checked further down.
        EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Search"));
        EXPECT_EQ(button("bbStart")->toolTip(), QStringLiteral("Start Search"));
        EXPECT_EQ(status(), QStringLiteral("Search Completed"));
        stopped = true;
        return true;
    });
    searchFolder(path("top"));
    ASSERT_TRUE(stopped);
    const qsizetype found = results().size();
    // The search went on at least to the five results the step waited for and ended before all
    // 200.
    EXPECT_GE(found, 5);
    EXPECT_LT(found, 200);
    EXPECT_EQ(text("lNumFF"), QString::number(found));
    EXPECT_TRUE(button("bbStart")->isEnabled());
    EXPECT_EQ(button("bbStart")->text(), QStringLiteral("Search"));
    EXPECT_EQ(status(), QStringLiteral("Search Completed"));
    EXPECT_FALSE(dialog->searching());

    // The next search goes the whole way again.
    click("bbClear");
    // The pattern and the folder are still in their edits, so one click repeats the search. It
    // must find all 200, which shows that the stop does not carry over.
    click("bbStart");
    EXPECT_EQ(results().size(), 200);
}

TEST_F(SearchDialog, StopDuringAllDrivesEndsTheSearchBeforeTheNextDrive) {
    writeFiles(path("first"), manyFiles(100, 10));
    writeFiles(path("second"), {"other.wav"});
    drives = {driveAt(path("first"), MountKind::Fixed), driveAt(path("second"), MountKind::Fixed)};
    open();
    whileSearching([&] {
        // Stops at the first result, while the first drive still has many files to go.
        if (results().isEmpty())
            return false;
        click("bbStart");
        return true;
    });
    click("bbStart");
    // The drive on which the search was stopped still counts as one; the second was never begun,
    // as its missing file shows.
    EXPECT_EQ(text("lDrvsComplete"), QStringLiteral("1"));
    const QStringList found = results();
    EXPECT_FALSE(found.isEmpty());
    EXPECT_LT(found.size(), 100);
    EXPECT_FALSE(found.contains(path("second/other.wav")));
    EXPECT_TRUE(button("bbStart")->isEnabled());
    EXPECT_TRUE(button("bbExit")->isEnabled());
}

TEST_F(SearchDialog, CannotBeClosedByTheUserWhileItSearches) {
    writeFiles(path("top"), manyFiles(40, 4));
    open();
    bool tried = false;
    whileSearching([&] {
        if (results().size() < 3)
            return false;
        EXPECT_FALSE(button("bbExit")->isEnabled());
        // Tries both ways out that a user has besides the Exit button. Neither may hide the
        // dialog, nor may it end the search, which goes on to all 40 files.
        clickCloseBox();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        tried = true;
        return true;
    });
    searchFolder(path("top"));
    ASSERT_TRUE(tried);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(results().size(), 40);

    // Once the search is over the close box closes it.
    clickCloseBox();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SearchDialog, ClosedByTheProgramWhileItSearchesItStopsTheSearchFirst) {
    writeFiles(path("top"), manyFiles(200, 10));
    open();
    whileSearching([&] {
        if (results().size() < 5)
            return false;
        // Unlike the close box, a close() from the program is accepted during a search.
        EXPECT_TRUE(dialog->close());
        return true;
    });
    // Returns when the search has wound down, so the lines below see the dialog closed and at
    // rest.
    searchFolder(path("top"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->searching());
    EXPECT_LT(results().size(), 200);
    // Results and counter remain readable after the close and still agree with each other.
    EXPECT_EQ(text("lNumFF"), QString::number(results().size()));
}

TEST_F(SearchDialog, AWindowCloseDuringASearchStopsItAndClosesTheDialogFirst) {
    writeFiles(path("top"), manyFiles(200, 10));
    open();
    bool running = false;
    whileSearching([&] {
        if (results().size() < 5)
            return false;
        // Read in the middle of the search and checked after it, to show that the window was told
        // of the running search.
        running = window.toolRunning;
        // From here on the window says that it is to be closed. The dialog has to notice this by
        // itself during the search, as nothing calls its close().
        window.closeAsked = true;
        return true;
    });
    searchFolder(path("top"));
    EXPECT_TRUE(running);
    EXPECT_FALSE(window.toolRunning);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->searching());
    EXPECT_LT(results().size(), 200);
    // The start and the end are reported once each, in this order, also when the search is cut
    // short.
    EXPECT_EQ(window.log, (QStringList{QStringLiteral("tool started"), QStringLiteral("tool ended")}));
}

TEST_F(SearchDialog, ChoosingADriveOrAFolderPicksWhereToSearch) {
    // These folders are never created: the test chooses places without searching them.
    drives = {driveAt(path("first"), MountKind::Fixed), driveAt(path("second"), MountKind::Fixed)};
    open();
    QTest::keyClick(control<DriveCombo>("dcSearch"), Qt::Key_Down);
    EXPECT_TRUE(control<QRadioButton>("rgDriveSpecificDrive")->isChecked());
    type("deSpecDir", path("x"));
    EXPECT_TRUE(control<QRadioButton>("rgDriveSpecificDirectory")->isChecked());

    // Moves the choice away again, so that the last check shows that the folder chooser picks
    // Specific Directory too, and not just typing.
    click("rgDriveAllLocalDrives");
    QString askedTitle;
    // Stands in for the system's folder dialog. It refers to locals of this test, so the earlier
    // chooser is put back before they end.
    const FolderEdit::Chooser previous =
        FolderEdit::setChooser([&](QWidget*, const QString& title, const QString& start) {
            askedTitle = title;
            EXPECT_EQ(start, path("x"));
            return path("chosen");
        });
    auto* folder = control<FolderEdit>("deSpecDir");
    // The edit can hold other tool buttons as well, so the right one is found by its action.
    for (QToolButton* browse : folder->findChildren<QToolButton*>()) {
        if (browse->defaultAction() == folder->browseAction())
            QTest::mouseClick(browse, Qt::LeftButton);
    }
    FolderEdit::setChooser(previous);
    EXPECT_EQ(askedTitle, QStringLiteral("Choose Starting Directory for Search"));
    EXPECT_EQ(folder->text(), path("chosen"));
    EXPECT_TRUE(control<QRadioButton>("rgDriveSpecificDirectory")->isChecked());
}

class SearchHelp : public SearchDialog {
protected:
    test::BuiltHelp help_;
};

TEST_F(SearchHelp, HelpButtonAndF1OpenTheSearchTopicAndLeaveTheDialogOpen) {
    open();
    click("bbHelp");
    HelpWindow& help = helpWindow();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage().toString(), HelpWindow::pageUrl(QStringLiteral("search.html")).toString());
    EXPECT_TRUE(dialog->isVisible());

    // Takes the help away from the search page; otherwise the check after F1 would pass on the
    // page that the Help button had opened.
    help.showContents();
    // Back in the dialog, as a person would be to press F1 there.
    QApplication::setActiveWindow(dialog.get());
    // The key goes to an edit and not to the dialog, so F1 has to work from a control that has the
    // focus.
    control<QLineEdit>("eSearchFilename")->setFocus();
    QTest::keyClick(control<QLineEdit>("eSearchFilename"), Qt::Key_F1);
    EXPECT_EQ(help.currentPage().toString(), HelpWindow::pageUrl(QStringLiteral("search.html")).toString());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SearchDialog, ExitClosesTheDialog) {
    open();
    click("bbExit");
    EXPECT_FALSE(dialog->isVisible());
    // Leaving by Exit counts as accepted; there is no separate way to confirm.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The command runs the dialog modally; what happens in it is done from inside its event loop.
class SearchCommand : public SearchDialog {
protected:
    // To be called before searchForWaveFiles, which blocks: the steps wait in the event queue and
    // run once the dialog's own loop turns.
    void whileShown(std::function<void(SingleSearch&)> steps) {
        QTimer::singleShot(0, [steps = std::move(steps)] {
            // The command makes its own dialog, so the fixture's dialog pointer stays empty here.
            // The steps use the dialog passed to them and not helpers such as click or results,
            // which go through that pointer.
            auto* shown = qobject_cast<SingleSearch*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            steps(*shown);
        });
    }
};

TEST_F(SearchCommand, ShowsTheDialogModallyAndThenRefreshesTheWindow) {
    writeFiles(path("top"), {"a.wav", "sub/b.wav"});
    // Given ahead of time for the question about clearing, which comes up inside the modal loop
    // when the results are added.
    messages.answer(MessageButton::No);
    whileShown([&](SingleSearch& shown) {
        EXPECT_TRUE(shown.isModal());
        shown.findChild<QLineEdit*>("deSpecDir")->setText(path("top"));
        QTest::mouseClick(shown.findChild<QPushButton*>("bbStart"), Qt::LeftButton);
        QTest::mouseClick(shown.findChild<QPushButton*>("bbAddPassed"), Qt::LeftButton);
        // The window is not refreshed while the dialog is open, even after files were added; the
        // one call comes after it closes.
        EXPECT_EQ(window.checkButtonsCalls, 0);
        // Ends the modal loop, without which searchForWaveFiles would not return.
        QTest::mouseClick(shown.findChild<QPushButton*>("bbExit"), Qt::LeftButton);
    });
    searchForWaveFiles(window);
    EXPECT_EQ(sorted(window.entries(WindowList::Passed)), sorted({path("top/a.wav"), path("top/sub/b.wav")}));
    EXPECT_EQ(window.checkButtonsCalls, 1);
}

TEST_F(SearchCommand, EndsCleanlyWhenTheProgramClosesTheDialogDuringASearch) {
    writeFiles(path("top"), manyFiles(300, 10));
    bool closed = false;
    whileShown([&](SingleSearch& shown) {
        // This dialog did not go through open(), so the interval is set here for the timer to get
        // its turns.
        shown.setLiveInterval(0ms);
        auto* timer = new QTimer(&shown);
        timer->setInterval(0);
        // Closes the dialog from within the running search, after five results, and then lets go
        // of the timer.
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            if (shown.results().size() < 5)
                return;
            closed = shown.close();
            timer->deleteLater();
        });
        timer->start();
        shown.findChild<QLineEdit*>("deSpecDir")->setText(path("top"));
        // Returns after the close has stopped the search. The two checks that follow still use the
        // dialog, so the command must not have destroyed it yet.
        QTest::mouseClick(shown.findChild<QPushButton*>("bbStart"), Qt::LeftButton);
        EXPECT_FALSE(shown.searching());
        EXPECT_LT(shown.results().size(), 300);
    });
    searchForWaveFiles(window);
    EXPECT_TRUE(closed);
    // The window is refreshed once in this case too, although the dialog was closed in the middle
    // of a search.
    EXPECT_EQ(window.checkButtonsCalls, 1);
}

} // namespace
} // namespace cantrevo
