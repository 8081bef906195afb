#include "../app/answered_messages.h"
#include "../audio/wave_fixtures.h"
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/message_dialog.h"
#include "components/system_info.h"
#include "pdf_pages.h"
#include "print_hooks.h"
#include "window_stand_in.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

#include <QDateTime>
#include <QFile>
#include <QFontInfo>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::pdfPageCount;
using test::pdfPageLines;

// Every fixture file carries this modification time, so that a row shows the file's own date.
const QDateTime fileDate(QDate(2024, 3, 5), QTime(14, 7, 9));

// Goes both into the file that is written and into the row text expected of it, so that the two
// cannot drift apart.
struct FileFormat {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
};

// Rates, bit lengths and channel counts take turns from file to file.
FileFormat formatOf(int index) {
    // The cycles have lengths 2, 5 and 3, so a combination comes back after 30 files. Index 7
    // gives 7 % 2 + 1 = 2 channels, rates[2] = 22050 and, as 7 % 3 is 1, 16 bits; index 0 gives
    // mono, 8000 and 8 bits.
    static constexpr uint32_t rates[] = {8000, 11025, 22050, 44100, 48000};
    return {static_cast<uint16_t>(index % 2 + 1), rates[index % 5],
            static_cast<uint16_t>(index % 3 == 0 ? 8 : 16)};
}

// A multiple of 4, the bytes of one stereo sample of 16 bits, so the data ends on a whole sample
// in each format that formatOf gives.
constexpr std::size_t sampleBytes = 400;
// A plain PCM wave file has 44 bytes of header before its samples, which makes 444 bytes here
// whatever the format.
const QString waveFileSize = QString::number(44 + sampleBytes);

// The time is set after the content is written, since writing would move it to the present. A
// failed ASSERT leaves this function alone; the caller runs on with the failure recorded.
void writeDatedFile(const QString& path, const fixtures::Bytes& bytes) {
    fixtures::writeFile(path.toStdString(), bytes);
    QFile file(path);
    // Qt sets a file's time only while the file is open, and ReadWrite opens it without emptying
    // it, as WriteOnly would.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(fileDate, QFileDevice::FileModificationTime));
}

// The four lines a sound file's row reads as, blanks made single.
QStringList rowOf(const QString& path, int index) {
    // The file is not read here: index must be the one under which makeWaves wrote it, or the
    // expected format is another file's.
    const FileFormat format = formatOf(index);
    return {
        path, QStringLiteral("File Date : %1 Filesize : %2 Bytes").arg(dateTimeText(fileDate), waveFileSize),
        QStringLiteral("Sample Rate : %1KHz Bit Length : %2 Bits").arg(format.rate).arg(format.bits),
        format.channels == 2 ? QStringLiteral("File Format : Stereo") : QStringLiteral("File Format : Mono")};
}

// A new fixture is made for each test, so folder, window, hooks and recorded messages start
// afresh; the destructors of the hook members put the earlier hooks back.
class Printing : public ::testing::Test {
protected:
    // count WAVE files of the formats formatOf gives; stem tells the lists' files apart.
    QStringList makeWaves(int count, const QString& stem = QStringLiteral("take")) const {
        QStringList paths;
        for (int index = 0; index < count; ++index) {
            const FileFormat format = formatOf(index);
            // Numbers start at 1 and are filled up to two digits: index 0 gives take01.wav, index
            // 10 gives take11.wav.
            const QString path =
                folder_.filePath(QStringLiteral("%1%2.wav").arg(stem).arg(index + 1, 2, 10, QChar(u'0')));
            writeDatedFile(path, fixtures::pcmWave(format.channels, format.rate, format.bits,
                                                   fixtures::ramp(sampleBytes)));
            paths.append(path);
        }
        return paths;
    }

    // Takes a list just as makeWaves returned it, since the position in the list stands for the
    // index of the format. Each file adds four lines.
    static QStringList rowsOf(const QStringList& paths) {
        QStringList lines;
        for (int index = 0; index < paths.size(); ++index)
            lines += rowOf(paths[index], index);
        return lines;
    }

    // The page's lines above the column heads, joined; the heads must be there.
    QString headOfPage(int page) const {
        // Without the heads indexOf gives -1: the failure is recorded and mid(0, -1) returns all
        // the lines, so that the caller's message still shows what the page held.
        const QStringList lines = pdfPageLines(pdf_, page);
        const qsizetype heads = lines.indexOf(QStringLiteral("File Details Notes"));
        EXPECT_GE(heads, 0) << "page " << page << " has no column heads";
        return lines.mid(0, heads).join(u' ');
    }

    // The page's lines below the column heads: its rows.
    QStringList rowsOnPage(int page) const {
        // Without the heads -1 + 1 is 0 and the whole page comes back, which then differs from the
        // expected rows.
        const QStringList lines = pdfPageLines(pdf_, page);
        return lines.mid(lines.indexOf(QStringLiteral("File Details Notes")) + 1);
    }

    // Stands first because printing_ takes its path from it; as members go in reverse order, the
    // folder also outlasts the hooks that name a file in it.
    QTemporaryDir folder_;
    test::PrintToPdf printing_{folder_.filePath(QStringLiteral("list.pdf"))};
    // A reference, not a copy: a test that gives printing_.file another path reads and checks that
    // path through pdf_ too.
    const QString& pdf_ = printing_.file;
    // Answers with the audition list unless a test puts another function into choice_.hook before
    // it prints.
    test::AnsweredListChoice choice_{test::choose(WindowList::Audition)};
    test::WindowStandIn window_;
    test::AnsweredMessages messages_;
};

// The heading's texts for a print made between two moments.
QSet<QString> headingsBetween(const QString& prefix, const QDateTime& from, const QDateTime& to) {
    // The added second catches a print that falls into the next second. From 10.9 to 11.1 the
    // steps try 10.9 and 11.9; without it they would end at 10.9 and miss a heading stamped 11.
    QSet<QString> headings;
    for (QDateTime moment = from; moment <= to.addSecs(1); moment = moment.addSecs(1))
        headings.insert(prefix + dateTimeText(moment));
    return headings;
}

// files is the length of the printed list, pages the number of pages expected at eleven rows each,
// with one page even for an empty list.
struct PageCase {
    const char* name;
    int files;
    int pages;
};

class PrintingFiles : public Printing, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PrintingFiles, GivesPagesOfElevenRowsUnderOneTitle) {
    const PageCase& c = GetParam();
    const QStringList files = makeWaves(c.files);
    window_.setEntries(WindowList::Passed, files);
    // The heading carries the moment of the print, which the test cannot set, so it takes the time
    // on both sides and accepts the headings that lie between.
    const QDateTime before = QDateTime::currentDateTime();
    printList(window_);
    const QDateTime after = QDateTime::currentDateTime();

    // Ends the test on a wrong count, because the loop below reads pages by number.
    ASSERT_EQ(pdfPageCount(pdf_), c.pages);
    const QString title = QStringLiteral("Cantrevo ! ");
    ASSERT_TRUE(headOfPage(1).startsWith(title)) << headOfPage(1).toStdString();
    EXPECT_TRUE(headingsBetween(QStringLiteral("Passed List Print - "), before, after)
                    .contains(headOfPage(1).mid(title.size())))
        << headOfPage(1).toStdString();
    const QStringList rows = rowsOf(files);
    for (int page = 1; page <= c.pages; ++page) {
        if (page > 1) {
            EXPECT_EQ(headOfPage(page), QString()) << "page " << page;
        }
        // Eleven rows of four lines are 44 lines a page. With 12 files there are 48 lines: page 1
        // takes 0 to 43 and page 2 the last four. With no files both sides are empty.
        EXPECT_EQ(rowsOnPage(page), rows.mid((page - 1) * 11 * 4, 11 * 4)) << "page " << page;
    }
    EXPECT_TRUE(messages_.asked.empty());
}

// The counts lie on both sides of a page's end: 11 and 12 show where the second page starts, and
// 22 shows that a full last page brings no empty one after it.
INSTANTIATE_TEST_SUITE_P(ToPdf, PrintingFiles,
                         ::testing::Values(PageCase{"NoFilesGiveOnePageWithTheTitleHeadingAndEmptyForm", 0,
                                                    1},
                                           PageCase{"ElevenFilesFillOnePage", 11, 1},
                                           PageCase{"ATwelfthFileStartsASecondPageWithAFreshForm", 12, 2},
                                           PageCase{"TwentyTwoFilesGiveExactlyTwoPages", 22, 2}),
                         named_cases::CaseName());

// The two commands share the window's printAudition value: printChosenList stores the dialog's
// answer there, and printList reads it without asking.
TEST_F(Printing, TheFileMenusPrintPrintsThePassedListUntilTheToolbarChoseTheAuditionList) {
    const QStringList passed = makeWaves(2, QStringLiteral("passed"));
    const QStringList audition = makeWaves(3, QStringLiteral("audition"));
    window_.setEntries(WindowList::Passed, passed);
    window_.setEntries(WindowList::Audition, audition);

    printList(window_);
    EXPECT_TRUE(headOfPage(1).contains(QStringLiteral("Passed List Print - ")));
    EXPECT_EQ(rowsOnPage(1), rowsOf(passed));

    choice_.hook = test::choose(WindowList::Audition);
    printChosenList(window_);
    EXPECT_EQ(choice_.shown, 1);
    EXPECT_EQ(window_.printAudition(), WindowList::Audition);
    EXPECT_TRUE(headOfPage(1).contains(QStringLiteral("Audition List Print - ")));
    EXPECT_EQ(rowsOnPage(1), rowsOf(audition));

    // The file already holds the audition list from the print before. Removing it makes sure that
    // the checks below read what the last print wrote.
    QFile::remove(pdf_);
    printList(window_);
    EXPECT_TRUE(headOfPage(1).contains(QStringLiteral("Audition List Print - ")));
    EXPECT_EQ(rowsOnPage(1), rowsOf(audition));
    // Each of the three prints asked for a printer, also the one that had already shown the choice
    // dialog.
    EXPECT_EQ(printing_.runs, 3);
}

TEST_F(Printing, TheToolbarsPrintOfThePassedListPrintsThePassedList) {
    const QStringList passed = makeWaves(2, QStringLiteral("passed"));
    window_.setEntries(WindowList::Passed, passed);
    window_.setEntries(WindowList::Audition, makeWaves(3, QStringLiteral("audition")));
    // Starts from the other list, so that Passed below can only have come from the answer in the
    // dialog.
    window_.setPrintAudition(WindowList::Audition);
    choice_.hook = test::choose(WindowList::Passed);
    printChosenList(window_);
    EXPECT_EQ(window_.printAudition(), WindowList::Passed);
    EXPECT_TRUE(headOfPage(1).contains(QStringLiteral("Passed List Print - ")));
    EXPECT_EQ(rowsOnPage(1), rowsOf(passed));
}

// Playback is looked at before anything else happens: neither dialog runs, no file appears and no
// status text is shown.
TEST_F(Printing, TheToolbarsPrintWhilePlayingWarnsAndPrintsNothing) {
    window_.setEntries(WindowList::Audition, makeWaves(1));
    window_.isPlaying = true;
    printChosenList(window_);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Please Stop Playback First!"));
    EXPECT_EQ(messages_.asked[0].buttons, MessageButtons(MessageButton::OK));
    EXPECT_EQ(messages_.asked[0].helpContext, 309);
    EXPECT_EQ(choice_.shown, 0);
    EXPECT_EQ(printing_.runs, 0);
    EXPECT_FALSE(QFile::exists(pdf_));
    EXPECT_TRUE(window_.statusHistory.empty());
}

TEST_F(Printing, CancellingTheListChoicePrintsNothingAndKeepsTheEarlierChoice) {
    window_.setEntries(WindowList::Passed, makeWaves(1));
    // Clicks the Passed button before Cancel, so that a dialog which passed the choice on at the
    // click, and not at Print, would fail here.
    choice_.hook = [](SelectPrint& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        test::clickRadioButton(dialog.rbPassedList());
        QTest::mouseClick(dialog.bbCancel(), Qt::LeftButton);
        return dialog.result();
    };
    window_.setPrintAudition(WindowList::Audition);
    printChosenList(window_);
    EXPECT_EQ(window_.printAudition(), WindowList::Audition);
    EXPECT_EQ(printing_.runs, 0);
    EXPECT_FALSE(QFile::exists(pdf_));
}

// A QPointer turns null when its object is destroyed. Null after the exception therefore means
// that the dialog was deleted while the exception passed through the command, not merely hidden.
TEST_F(Printing, TheChoiceDialogIsReleasedAfterTheCommandAlsoWhenItsRunFails) {
    QPointer<SelectPrint> shown;
    choice_.hook = [&shown](SelectPrint& dialog) -> int {
        shown = &dialog;
        throw std::runtime_error("the dialog's run failed");
    };
    EXPECT_THROW(printChosenList(window_), std::runtime_error);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(printing_.runs, 0);
}

TEST_F(Printing, ACancelledPrintDialogPrintsNothingAndLeavesTheStatusEmpty) {
    window_.setEntries(WindowList::Passed, makeWaves(2));
    printing_.accept = false;
    printList(window_);
    EXPECT_FALSE(QFile::exists(pdf_));
    // A single entry, the clearing of panel 2: the text about preparing must not appear before the
    // print dialog is accepted.
    const std::vector<std::pair<int, QString>> cleared{{2, QString()}};
    EXPECT_EQ(window_.statusHistory, cleared);
    EXPECT_TRUE(messages_.asked.empty());
}

// Remembers, at each status text, how many pages the document had by then.
class StatusWatchingWindow : public test::WindowStandIn {
public:
    explicit StatusWatchingWindow(QString pdf) : pdf_(std::move(pdf)) {}
    void showStatus(int panel, const QString& text) override {
        // The base class keeps the history that the test compares as well, so both records have
        // one entry for each status text.
        WindowStandIn::showStatus(panel, text);
        // Counts the pages of the file on disk at this moment, which shows how far the document
        // had come when the text changed.
        pagesAtStatus.push_back(pdfPageCount(pdf_));
    }
    std::vector<int> pagesAtStatus;

private:
    QString pdf_;
};

TEST_F(Printing, PreparingPrintShowsInPanelTwoUntilTheDocumentIsEnded) {
    // Takes the place of the fixture's window_ in this test; the hooks are global and answer for
    // it just the same.
    StatusWatchingWindow window(pdf_);
    window.setEntries(WindowList::Passed, makeWaves(12));
    printList(window);
    const std::vector<std::pair<int, QString>> shown{{2, QStringLiteral("Preparing Print...")},
                                                     {2, QString()}};
    EXPECT_EQ(window.statusHistory, shown);
    // Twelve files make two pages. None are there when the preparing text comes up and both when
    // it goes, so the status is cleared after the document is complete and not before.
    EXPECT_EQ(window.pagesAtStatus, (std::vector<int>{0, 2}));
}

TEST_F(Printing, AFileThatIsMissingOrCannotBeLoadedGetsARowSayingSo) {
    const QStringList waves = makeWaves(2);
    const QString missing = folder_.filePath(QStringLiteral("gone.wav"));
    const QString notAWave = folder_.filePath(QStringLiteral("notes.wav"));
    // Five bytes that are no wave file, which is where the file size of 5 in the expected row
    // comes from.
    writeDatedFile(notAWave, fixtures::text("hello"));
    window_.setEntries(WindowList::Passed, {waves[0], missing, notAWave, waves[1]});
    printList(window_);

    ASSERT_EQ(pdfPageCount(pdf_), 1);
    // Rows differ in length: four lines for a wave file, two for the missing file and three for
    // the one that cannot be loaded.
    QStringList expected = rowOf(waves[0], 0);
    expected += {missing, QStringLiteral("File not found")};
    expected += {notAWave, QStringLiteral("File Date : %1 Filesize : 5 Bytes").arg(dateTimeText(fileDate)),
                 QStringLiteral("Cannot load file : Invalid wave file...")};
    // The index is 1, the file's place among the waves, and not 3, its place in the printed list,
    // because the format hangs on the former.
    expected += rowOf(waves[1], 1);
    EXPECT_EQ(rowsOnPage(1), expected);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_EQ(window_.status[2], QString());
    // The spare player keeps the last file it loaded, closed.
    EXPECT_EQ(QString::fromStdString(window_.tempWave().Wave().FileName()), waves[1]);
    EXPECT_FALSE(window_.tempWave().Wave().IsOpen());
}

TEST_F(Printing, APrinterThatCannotBeginIsReportedAndTheStatusCleared) {
    window_.setEntries(WindowList::Passed, makeWaves(1));
    // The folder does not exist, so the printer cannot create its file. pdf_ follows this change
    // and gives the path expected in the message.
    printing_.file = folder_.filePath(QStringLiteral("no such folder/list.pdf"));
    printList(window_);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Cannot print to ") + pdf_);
    EXPECT_EQ(messages_.asked[0].buttons, MessageButtons(MessageButton::OK));
    EXPECT_FALSE(QFile::exists(pdf_));
    const std::vector<std::pair<int, QString>> shown{{2, QStringLiteral("Preparing Print...")},
                                                     {2, QString()}};
    EXPECT_EQ(window_.statusHistory, shown);
}

TEST_F(Printing, AFailureBetweenTheRowsEndsTheDocumentAndClearsTheStatus) {
    const QStringList waves = makeWaves(3);
    window_.setEntries(WindowList::Passed, waves);
    int loads = 0;
    // The spare player reports its change during a load, which lets the test break the print after
    // the first row and in the middle of the second.
    window_.tempWave().OnChange = [&loads](MMCustomWaveFile&) {
        if (++loads == 2)
            throw std::runtime_error("the second load failed");
    };
    EXPECT_THROW(printList(window_), std::runtime_error);
    // The handler refers to the local loads, which ends with this function, while window_ lives on
    // until the fixture is taken down.
    window_.tempWave().OnChange = nullptr;

    // The page that had been begun is still a readable document: the row before the failure is
    // whole, and the third file never got one.
    ASSERT_EQ(pdfPageCount(pdf_), 1);
    const QStringList rows = rowsOnPage(1);
    EXPECT_EQ(rows.mid(0, 4), rowOf(waves[0], 0));
    EXPECT_FALSE(rows.contains(waves[2]));
    EXPECT_EQ(window_.status[2], QString());
}

TEST_F(Printing, PrintSetupSetsUpTheWindowsPrinterForTheNextPrint) {
    QPrinter* setUp = nullptr;
    const PrinterDialogHook previous = setPrintSetupHook([&setUp](QPrinter& printer) {
        setUp = &printer;
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    });
    setUpPrinter(window_);
    // Put back before anything is checked, as the hook writes to the local setUp.
    setPrintSetupHook(previous);
    // The hook was given the window's own printer, not a copy, so the paper size set there holds
    // for the print below.
    EXPECT_EQ(setUp, &window_.printer());
    EXPECT_EQ(printing_.runs, 0);
    EXPECT_TRUE(window_.statusHistory.empty());
    EXPECT_TRUE(messages_.asked.empty());

    window_.setEntries(WindowList::Passed, makeWaves(1));
    printList(window_);
    // A5 is about 420 by 595 points; the one point allowed takes up the rounding in the file.
    const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
    EXPECT_NEAR(test::pdfPageSize(pdf_, 1).width(), a5.width(), 1.0);
    EXPECT_NEAR(test::pdfPageSize(pdf_, 1).height(), a5.height(), 1.0);
}

// The run of the page's text that starts with start; a run without text when there is none.
test::PdfText textStartingWith(const QList<test::PdfText>& texts, const QString& start) {
    for (const test::PdfText& text : texts) {
        if (text.text.startsWith(start))
            return text;
    }
    // ASSERT needs a function that returns nothing, so the failure is recorded here and an empty
    // text returned, whose values then fail the caller's checks too.
    ADD_FAILURE() << "no text starts with " << start.toStdString();
    return {};
}

// How a text's box looks on the page: the share of its pixels in the colour of its background and
// in the colour of its letters, and whether a line of the letters' colour runs under the text.
struct TextLook {
    double background = 0;
    double letters = 0;
    bool underlined = false;
};

TextLook lookOf(const QImage& page, const QRect& box, double dotsPerPoint, QRgb background, QRgb letters) {
    // The colour a pixel is nearest to, of the two; none when it is near neither.
    const auto near = [](QRgb pixel, QRgb colour) {
        // Adds up the differences of the three channels. Red and yellow lie 255 apart, more than
        // twice 120, so no pixel counts as both; a blend such as (255, 128, 0) is 128 from one and
        // 127 from the other and counts as neither.
        return std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
                   std::abs(qBlue(pixel) - qBlue(colour)) <
               120;
    };
    // One point inside the box, clear of the rounding of its edges.
    const QRect pixels(QPoint(static_cast<int>((box.left() + 1) * dotsPerPoint),
                              static_cast<int>((box.top() + 1) * dotsPerPoint)),
                       QPoint(static_cast<int>((box.right() - 1) * dotsPerPoint),
                              static_cast<int>((box.bottom() - 1) * dotsPerPoint)));
    TextLook look;
    // The divisor of both shares. A box too small to hold a pixel leaves it at 0, and the shares
    // become NaN, which fails an EXPECT_GT.
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        int rowLetters = 0;
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            look.background += near(pixel, background) ? 1 : 0;
            rowLetters += near(pixel, letters) ? 1 : 0;
            ++count;
        }
        look.letters += rowLetters;
        // One row of pixels with nine tenths in the letters' colour is enough, 180 of 200 for
        // example. Rows through the letters alone have gaps between the strokes and stay below
        // that.
        look.underlined = look.underlined || rowLetters >= pixels.width() * 9 / 10;
    }
    look.background /= count;
    look.letters /= count;
    return look;
}

TEST_F(Printing, TheTitleAndTheHeadingAreBoldUnderlinedArialInTheirSizesAndColours) {
    window_.setEntries(WindowList::Passed, makeWaves(1));
    printList(window_);

    const QList<test::PdfText> texts = test::pdfPageTexts(pdf_, 1);
    const test::PdfText title = textStartingWith(texts, QStringLiteral("Cantrevo !"));
    const test::PdfText heading = textStartingWith(texts, QStringLiteral("Passed List Print - "));
    const test::PdfText columnHead = textStartingWith(texts, QStringLiteral("File Details"));
    // The family that Arial is printed in here, named as the file names it.
    const QString arial = QFontInfo(QFont(QStringLiteral("Arial"))).family().remove(u' ');
    EXPECT_EQ(title.family, arial);
    EXPECT_EQ(title.points, 14);
    EXPECT_EQ(title.colour, QColor(Qt::yellow));
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(heading.family, arial);
    EXPECT_EQ(heading.points, 11);
    EXPECT_EQ(heading.colour, QColor(Qt::black));
    EXPECT_TRUE(heading.bold);
    // After the heading the style is plain again.
    EXPECT_EQ(columnHead.points, 11);
    EXPECT_FALSE(columnHead.bold);

    constexpr int dotsPerInch = 144;
    const QImage page = test::pdfPageColourImage(pdf_, 1, dotsPerInch);
    ASSERT_FALSE(page.isNull());
    // The box is in points and the image has 144 / 72 = 2 pixels to the point. The title is yellow
    // on red, the heading black on white.
    const TextLook titleLook =
        lookOf(page, title.box, dotsPerInch / 72.0, qRgb(255, 0, 0), qRgb(255, 255, 0));
    EXPECT_GT(titleLook.background, 0.5);
    EXPECT_GT(titleLook.letters, 0.1);
    EXPECT_TRUE(titleLook.underlined);
    const TextLook headingLook =
        lookOf(page, heading.box, dotsPerInch / 72.0, qRgb(255, 255, 255), qRgb(0, 0, 0));
    EXPECT_GT(headingLook.background, 0.5);
    EXPECT_GT(headingLook.letters, 0.1);
    EXPECT_TRUE(headingLook.underlined);
    // The counter-check: the same measurement on plain text must find no line, or the two results
    // above would mean nothing.
    const TextLook columnHeadLook =
        lookOf(page, columnHead.box, dotsPerInch / 72.0, qRgb(255, 255, 255), qRgb(0, 0, 0));
    EXPECT_FALSE(columnHeadLook.underlined);
}

// Where the ruled form lies on a page rendered at 144 dots per inch, in points from the page's top
// left: the vertical rule, and the first and last of the rules that cross the Notes column.
struct FormPlace {
    // -1 means not found, which is far from the places the tests expect.
    double verticalRuleX = -1;
    double firstRuleY = -1;
    double lastRuleY = -1;
};

constexpr int renderDotsPerInch = 144;
constexpr double dotsPerPoint = renderDotsPerInch / 72.0;

// The limit of 192 out of 255 also takes the grey pixels of a thin rule that the rendering spreads
// over two dots.
bool isInk(const QImage& page, int x, int y) {
    return qGray(page.pixel(x, y)) < 192;
}

// Finds the rules by counting ink along whole columns and rows of pixels, with no knowledge of
// where they should be, and returns places in points.
FormPlace findForm(const QImage& page) {
    FormPlace place;
    // The vertical rule: the column with ink all down the lower half of the page.
    int bestInk = 0;
    for (int x = 0; x < page.width(); ++x) {
        int ink = 0;
        for (int y = page.height() / 2; y < page.height() * 9 / 10; ++y)
            ink += isInk(page, x, y) ? 1 : 0;
        // Being strictly greater keeps the leftmost of equally dark columns, so a rule two dots
        // wide is placed at its left edge.
        if (ink > bestInk) {
            bestInk = ink;
            place.verticalRuleX = x / dotsPerPoint;
        }
    }
    // The rules: rows with ink all across the Notes column, where no text is below the heading.
    for (int y = page.height() * 5 / 100; y < page.height(); ++y) {
        int ink = 0;
        const int from = page.width() * 6 / 10;
        const int to = page.width() * 9 / 10;
        for (int x = from; x < to; ++x)
            ink += isInk(page, x, y) ? 1 : 0;
        // A single light pixel rules the row out. The first match stays as firstRuleY, while
        // lastRuleY is overwritten at each match and ends on the lowest one.
        if (ink == to - from) {
            if (place.firstRuleY < 0)
                place.firstRuleY = y / dotsPerPoint;
            place.lastRuleY = y / dotsPerPoint;
        }
    }
    return place;
}

struct FormCase {
    const char* name;
    // The resolution the printer draws at, apart from the 144 dots at which the finished page is
    // rendered for measuring.
    int printerDotsPerInch;
    QPageSize::PageSizeId paper;
};

class PrintedForm : public Printing, public ::testing::WithParamInterface<FormCase> {};

TEST_P(PrintedForm, SpansThePageBesideTheRowsWhateverThePrintersResolution) {
    const FormCase& c = GetParam();
    window_.printer().setResolution(c.printerDotsPerInch);
    window_.printer().setPageSize(QPageSize(c.paper));
    window_.setEntries(WindowList::Passed, makeWaves(11));
    printList(window_);

    const QImage page = test::pdfPageImage(pdf_, 1, renderDotsPerInch);
    ASSERT_FALSE(page.isNull());
    // The form is laid out in shares of the printable area, so its places are reckoned from that
    // area's corner and not from the paper's edge.
    const QRectF printable = window_.printer().pageRect(QPrinter::Point);
    const FormPlace place = findForm(page);
    // One point either way: the rendering rounds to whole dots, and a rule is a dot or two wide.
    EXPECT_NEAR(place.verticalRuleX, printable.left() + printable.width() * 1150 / 2400, 1.0);
    // 240 / 3350 is about 0.072 of the height, just above the first row's top at 0.075.
    EXPECT_NEAR(place.firstRuleY, printable.top() + printable.height() * 240 / 3350, 1.0);
    EXPECT_NEAR(place.lastRuleY, printable.top() + printable.height() * 3070 / 3350, 1.0);
    // Every rule lies in the gap above its row, whose top is 75 + 85 n thousandths down the page.
    EXPECT_LT(place.lastRuleY, printable.top() + printable.height() * 0.925);
    // The last of eleven rows has n = 10 and its top at 0.075 + 0.85 = 0.925. The rule at 3070 /
    // 3350, about 0.916, must lie between that and 0.905.
    EXPECT_GT(place.lastRuleY, printable.top() + printable.height() * 0.905);
}

INSTANTIATE_TEST_SUITE_P(OnPaper, PrintedForm,
                         ::testing::Values(FormCase{"A4At300PixelsPerInch", 300, QPageSize::A4},
                                           FormCase{"A4At600PixelsPerInch", 600, QPageSize::A4},
                                           FormCase{"A4At1200PixelsPerInch", 1200, QPageSize::A4},
                                           FormCase{"LetterAt1200PixelsPerInch", 1200, QPageSize::Letter}),
                         named_cases::CaseName());

// On paper smaller than the form was laid out for, every row keeps to the File Details column: no
// ink right of the vertical rule but the rules across the Notes column, and every row whole.
TEST_F(Printing, OnSmallerPaperEveryRowStaysWithinItsColumn) {
    window_.printer().setPageSize(QPageSize(QPageSize::B5));
    // Long names make the path the widest line of a row, the one most likely to run over the
    // vertical rule.
    const QStringList paths = makeWaves(11, QStringLiteral("a-take-with-a-long-name-"));
    window_.setEntries(WindowList::Passed, paths);
    printList(window_);

    EXPECT_EQ(rowsOnPage(1), rowsOf(paths));
    const QImage page = test::pdfPageImage(pdf_, 1, renderDotsPerInch);
    ASSERT_FALSE(page.isNull());
    const FormPlace place = findForm(page);
    // Uses the same part of the width as findForm, so the rows skipped here are those that
    // findForm takes for rules.
    const auto isRuleRow = [&](int y) {
        for (int x = page.width() * 6 / 10; x < page.width() * 9 / 10; ++x)
            if (!isInk(page, x, y))
                return false;
        return true;
    };
    int strayInk = 0;
    // Starts three points, or six dots, right of the rule, so that the rule's own width is not
    // counted as stray ink.
    const int notesStart = static_cast<int>(std::ceil((place.verticalRuleX + 3) * dotsPerPoint));
    for (int y = static_cast<int>(place.firstRuleY * dotsPerPoint); y < page.height(); ++y) {
        // Rows next to a rule are skipped as well, since its blurred edge may fall there; max and
        // min keep the neighbours inside the image.
        if (isRuleRow(y) || isRuleRow(std::max(0, y - 1)) || isRuleRow(std::min(page.height() - 1, y + 1)))
            continue;
        for (int x = notesStart; x < page.width(); ++x)
            strayInk += isInk(page, x, y) ? 1 : 0;
    }
    EXPECT_EQ(strayInk, 0);
}

} // namespace
} // namespace cantrevo
