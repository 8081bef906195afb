#include "../audio/wave_fixtures.h"
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "audio/wave.h"
#include "dialog_test_support.h"
#include "dialogs/bpm.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// Sets the default locale for as long as it lives.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }
    // A copy would set the default locale back a second time, at the end of its own life.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    // A default-constructed QLocale takes the default locale of that moment. Members are built
    // before the constructor body runs, so this holds the locale in force before the scope changed
    // it.
    QLocale previous_;
};

class BpmCalculator : public ::testing::Test {
protected:
    // An 8-bit PCM file of that many sample frames.
    QString writeWave(const char* name, uint16_t channels, uint32_t rate, std::size_t frames) const {
        const QString file = dir.filePath(QString::fromLatin1(name));
        // The ramp needs one value per channel in each frame: 88200 frames take 88200 values in
        // mono and 176400 in stereo, and both last two seconds at 44100 Hz.
        fixtures::writeFile(file.toStdString(),
                            fixtures::pcmWave(channels, rate, 8, fixtures::ramp(frames * channels)));
        return file;
    }
    // The same, loaded into the window's player.
    QString loadWave(const char* name, uint16_t channels, uint32_t rate, std::size_t frames) {
        const QString file = writeWave(name, channels, rate, frames);
        window.player().LoadFromFile(file.toStdString());
        return file;
    }

    // show() returns at once, so the test goes on while the dialog is open. The name need not
    // match the file that was loaded.
    BPM& open(const QString& fileName = QStringLiteral("loop.wav")) {
        dialog = std::make_unique<BPM>(window, fileName);
        dialog->show();
        return *dialog;
    }
    QString text(const char* label) const {
        // findChild gives null when no child has both this type and this name. The failure is
        // recorded and an empty text returned, so the test goes on instead of crashing.
        const auto* widget = dialog->findChild<QLabel*>(QString::fromLatin1(label));
        EXPECT_NE(widget, nullptr) << label;
        return widget != nullptr ? widget->text() : QString();
    }
    // Needs open() first, since dialog is null until then.
    QSpinBox* beats() const { return dialog->findChild<QSpinBox*>(QStringLiteral("seNumLoops")); }
    // Types the count over what the field holds.
    void typeBeats(int count) const {
        // Selecting the old text first makes the digits replace it; otherwise they would join the
        // number already there. They arrive one key at a time, so the field reads 4 on the way to
        // 40.
        QTest::keyClick(beats(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(beats(), QString::number(count));
    }

    // Members are destroyed in reverse order: the dialog goes first, while the window it was given
    // still exists, and the folder with the wave files goes last.
    QTemporaryDir dir;
    test::WindowStandIn window;
    test::MessageScript messages;
    std::unique_ptr<BPM> dialog;
};

TEST_F(BpmCalculator, OpensWithItsCaptionsAndOneBeat) {
    loadWave("loop.wav", 1, 44100, 88200);
    open(QStringLiteral("loop.wav"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("fBPM"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("BPM Calculator"));
    // Qt::Tool consists of several bits and testFlag wants them all, so a plain Qt::Dialog would
    // not pass.
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(text("lbFilename"), QStringLiteral("Filename : "));
    EXPECT_EQ(text("lbFileLength"), QStringLiteral("Length :"));
    EXPECT_EQ(text("lbNumLoops"), QStringLiteral("No of Beats in File :"));
    EXPECT_EQ(text("lbEquals"), QStringLiteral("="));
    EXPECT_EQ(text("lFilename"), QStringLiteral("loop.wav"));
    EXPECT_EQ(beats()->minimum(), 1);
    EXPECT_EQ(beats()->maximum(), 999);
    EXPECT_EQ(beats()->value(), 1);
    // Shown, it has worked out one beat in two seconds.
    EXPECT_EQ(text("lFileLength"), QStringLiteral("2 Secs"));
    EXPECT_EQ(text("lBPM"), QStringLiteral("30 BPM"));
}

TEST_F(BpmCalculator, ReadsThePlayerAfreshAtEveryChange) {
    loadWave("first.wav", 1, 44100, 88200);
    open();
    typeBeats(4);
    EXPECT_EQ(text("lBPM"), QStringLiteral("120 BPM"));
    loadWave("second.wav", 1, 44100, 44100);
    // Two beats in one second are again 120. Had the dialog kept the first file's two seconds, it
    // would show 60 here.
    typeBeats(2);
    EXPECT_EQ(text("lFileLength"), QStringLiteral("1 Secs"));
    EXPECT_EQ(text("lBPM"), QStringLiteral("120 BPM"));
}

TEST_F(BpmCalculator, IsCentredOnTheScreenAtTheSizeItsFiguresGiveIt) {
    // One frame over two seconds gives a length with many decimals, and the long name adds to it.
    // Centring done before the dialog grew to fit its texts would leave it off by half the growth.
    loadWave("loop.wav", 1, 44100, 88201);
    open(QStringLiteral("a file name long enough to make the calculator wider than it was made.wav"));
    const QPoint offset = dialog->geometry().center() - dialog->screen()->availableGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
}

TEST_F(BpmCalculator, ExitClosesIt) {
    loadWave("loop.wav", 1, 44100, 4410);
    open();
    auto* exitButton = dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_NE(exitButton, nullptr);
    EXPECT_EQ(exitButton->text(), QStringLiteral(" E&xit"));
    QTest::mouseClick(exitButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // A new QDialog has the result Rejected, so Accepted shows that the button set it.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// One row of input and the texts expected for it. The length is frames / rate and the figure is
// beats * 60 / length: 66150 / 44100 is 1.5 seconds, and 3 * 60 / 1.5 is 120. The number of
// channels must not matter.
struct BpmCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    std::size_t frames;
    int beats;
    QLocale::Language language;
    const char* length;
    const char* bpm;
};

class BpmTable : public BpmCalculator, public ::testing::WithParamInterface<BpmCase> {};

TEST_P(BpmTable, ShowsTheLengthAndTheBeatsPerMinuteCutNotRounded) {
    const BpmCase& row = GetParam();
    // Set before the dialog opens, because the figures are already worked out when it is shown.
    const LocaleScope locale{QLocale(row.language)};
    loadWave("loop.wav", row.channels, row.rate, row.frames);
    open();
    typeBeats(row.beats);
    // Makes sure that the typed count was accepted, up to the maximum of 999, before the texts
    // that depend on it are compared.
    EXPECT_EQ(beats()->value(), row.beats);
    EXPECT_EQ(text("lFileLength"), QString::fromUtf8(row.length));
    EXPECT_EQ(text("lBPM"), QString::fromUtf8(row.bpm));
}

// 6000 frames at 9570 Hz give 60 / 0.62695... = 95.7, which shows as 95.699 because the digits
// after the third decimal are dropped. Figures of a thousand and more carry no group separator,
// and a length of zero leaves both labels empty.
INSTANTIATE_TEST_SUITE_P(
    Table, BpmTable,
    ::testing::Values(
        BpmCase{"FourBeatsInTwoSecondsAre120", 1, 44100, 88200, 4, QLocale::English, "2 Secs", "120 BPM"},
        BpmCase{"StereoGivesTheSame", 2, 44100, 88200, 4, QLocale::English, "2 Secs", "120 BPM"},
        BpmCase{"AHalfSecondShowsItsFraction", 1, 44100, 66150, 3, QLocale::English, "1.5 Secs", "120 BPM"},
        // 95.7 held in single precision is 95.69999...
        BpmCase{"AnInexactValueIsCutNotRounded", 1, 9570, 6000, 1, QLocale::English, "0.626959247648903 Secs",
                "95.699 BPM"},
        BpmCase{"AThousandAndMoreIsShownWhole", 1, 44100, 88200, 40, QLocale::English, "2 Secs", "1200 BPM"},
        BpmCase{"NineHundredNinetyNineBeats", 1, 44100, 88200, 999, QLocale::English, "2 Secs", "29970 BPM"},
        BpmCase{"ADecimalCommaIsCutTheSameWay", 1, 9570, 6000, 1, QLocale::German, "0,626959247648903 Secs",
                "95,699 BPM"},
        BpmCase{"AFileWithoutFramesShowsNothing", 1, 44100, 0, 4, QLocale::English, "", ""}),
    named_cases::CaseName());

// An odd 8-bit data chunk with a chunk behind it: its pad byte would make the second longer.
TEST_F(BpmCalculator, AOneSecondFileWithAnOddDataChunkIsSixtyBeatsAMinuteForOneBeat) {
    const QString file = dir.filePath(QStringLiteral("odd.wav"));
    fixtures::writeFile(file.toStdString(), fixtures::oddSecondBeforeAList());
    window.player().LoadFromFile(file.toStdString());
    open(QStringLiteral("odd.wav"));
    typeBeats(1);
    // A single byte counted too many would give a length of 1 and a fraction, and a figure just
    // under 60.
    EXPECT_EQ(text("lFileLength"), QStringLiteral("1 Secs"));
    EXPECT_EQ(text("lBPM"), QStringLiteral("60 BPM"));
}

class CheckBpmCommand : public BpmCalculator {
protected:
    // Runs steps once the command has shown its calculator, from inside its event loop.
    void whileShown(std::function<void(BPM&)> steps) {
        // A zero timer fires when an event loop next runs, which is the dialog's own once the
        // command blocks in it. Hence this must be called before the command. Without an active
        // calculator the steps are skipped and shownDialog stays null.
        QTimer::singleShot(0, [this, steps = std::move(steps)] {
            shownDialog = qobject_cast<BPM*>(QApplication::activeModalWidget());
            if (shownDialog != nullptr)
                steps(*shownDialog);
        });
    }
    // Compared with null only: the tests read the widgets inside the steps, as the dialog may be
    // gone once the command has returned.
    BPM* shownDialog = nullptr;
};

struct ListCase {
    const char* name;
    WindowList list;
};

class CheckBpmOfEitherList : public CheckBpmCommand, public ::testing::WithParamInterface<ListCase> {};

TEST_P(CheckBpmOfEitherList, LoadsTheSelectedEntryIntoThePlayerAndOpensTheCalculator) {
    const WindowList list = GetParam().list;
    const QString file = writeWave("kick loop.wav", 1, 22050, 44100);
    // The first entry names a file that was not written and the second is selected, so taking the
    // wrong entry could not give these results.
    window.setEntries(list, {dir.filePath("other.wav"), file});
    window.select(list, 1);
    QString shownName;
    QString shownBpm;
    // The texts are copied out while the dialog exists. The click comes last, because it ends the
    // modal loop and lets the command return.
    whileShown([&](BPM& shown) {
        EXPECT_TRUE(shown.isModal());
        shownName = shown.findChild<QLabel*>(QStringLiteral("lFilename"))->text();
        shownBpm = shown.findChild<QLabel*>(QStringLiteral("lBPM"))->text();
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    checkBpmOfSelected(window, list);
    ASSERT_NE(shownDialog, nullptr);
    EXPECT_EQ(shownName, QStringLiteral("kick loop.wav"));
    EXPECT_EQ(shownBpm, QStringLiteral("30 BPM"));
    // The player keeps the file.
    EXPECT_EQ(QString::fromStdString(window.player().Wave().FileName()), file);
    EXPECT_TRUE(messages.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckBpmOfEitherList,
                         ::testing::Values(ListCase{"OfTheAuditionList", WindowList::Audition},
                                           ListCase{"OfThePassedList", WindowList::Passed}),
                         named_cases::CaseName());

TEST_F(CheckBpmCommand, WithNoEntrySelectedOnlySaysSo) {
    window.setEntries(WindowList::Audition, {dir.filePath("a.wav")});
    whileShown([](BPM&) {});
    checkBpmOfSelected(window, WindowList::Audition);
    // Lets the queued timer fire now. Without this it might still be waiting, and a null
    // shownDialog would prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(shownDialog, nullptr);
    EXPECT_EQ(
        messages.questions(),
        (std::vector<test::Asked>{{MessageKind::Information, QStringLiteral("Please Select a File to Check"),
                                   MessageButton::OK, 0}}));
    EXPECT_TRUE(window.player().Wave().FileName().empty());
}

TEST_F(CheckBpmCommand, AFileThatCannotBeLoadedRaisesAndOpensNoCalculator) {
    const QString broken = dir.filePath("broken.wav");
    fixtures::writeFile(broken.toStdString(), fixtures::text("not a wave"));
    window.setEntries(WindowList::Passed, {broken});
    window.select(WindowList::Passed, 0);
    whileShown([](BPM&) {});
    // The load error leaves the command as an exception, not as a message box.
    EXPECT_THROW(checkBpmOfSelected(window, WindowList::Passed), EMMWaveError);
    QApplication::processEvents();
    EXPECT_EQ(shownDialog, nullptr);
}

} // namespace
} // namespace cantrevo
