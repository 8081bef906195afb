// Colours dragged from the grid onto the samples and meter panels, and fonts chosen for the
// samples: shown at once, applied to the window on OK, dropped on Cancel.
#include "../named_cases.h"
#include "prefs_fixture.h"

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

class PrefsColours : public PrefsTest {
protected:
    PrefsColours() {
        window_.setListColorQuietly(WindowList::Audition, QColor(Qt::gray));
        window_.setListColorQuietly(WindowList::Passed, QColor(Qt::darkGreen));
        openDialog();
        showPage(QStringLiteral("Colours"));
    }

    // The window's calls that OK made, without the ones every OK makes.
    QStringList appliedOnOk() {
        // Without this, calls recorded earlier in the test would mix with those of the click. The
        // result keeps the order in which the window was called, so comparing it with a list
        // checks the order as well.
        window_.forgetCalls();
        click("bbOK");
        QStringList applied;
        for (const QString& call : window_.calls()) {
            if (call.startsWith("setListColor") || call.startsWith("setListFont") ||
                call.startsWith("setMeterBar"))
                applied << call;
        }
        return applied;
    }
};

// A drop on each target: what it shows and what OK then gives the window.
struct DropCase {
    const char* name;
    const char* target;
    // List colours come first, audition before passed, and then the font of a changed sample or
    // the bars of a changed panel. A list that got no drop still appears, with the fixture's gray
    // as #a0a0a4 or dark green as #008000.
    QStringList applied;
};

class PrefsColourDrops : public PrefsColours, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PrefsColourDrops, PaintTheTargetAndApplyOnOk) {
    const DropCase& row = GetParam();
    rightClickCell(12); // blue
    // The drag starts on cell 0 while the background is the blue of cell 12, so a target that took
    // the pressed cell's colour would fail the palette check.
    const DropResult dropped = dragFromGrid(0, row.target);
    EXPECT_TRUE(dropped.enterAccepted);
    EXPECT_TRUE(dropped.dropAccepted);
    QWidget& target = child<QWidget>(row.target);
    // A list paints its rows on Base, a panel fills itself with Window; reading the wrong role
    // would give a colour the drop never touched.
    const QPalette::ColorRole role = qobject_cast<QListWidget*>(&target) ? QPalette::Base : QPalette::Window;
    EXPECT_EQ(target.palette().color(role), QColor(Qt::blue));
    EXPECT_EQ(appliedOnOk(), row.applied);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PrefsColourDrops,
    ::testing::Values(DropCase{"AuditionSampleWithItsFont",
                               "ListBox2",
                               {"setListColor audition #0000ff", "setListColor passed #008000",
                                "setListFont audition Serif"}},
                      DropCase{"PassedSampleWithItsFont",
                               "ListBox3",
                               {"setListColor audition #a0a0a4", "setListColor passed #0000ff",
                                "setListFont passed Serif"}},
                      DropCase{"FirstMeterPanelColoursBarOneOfBothMeters",
                               "pMeter1",
                               {"setListColor audition #a0a0a4", "setListColor passed #008000",
                                "setMeterBarColor left 1 #0000ff", "setMeterBarColor right 1 #0000ff"}},
                      DropCase{"SecondMeterPanelColoursBarTwoOfBothMeters",
                               "pmeter2",
                               {"setListColor audition #a0a0a4", "setListColor passed #008000",
                                "setMeterBarColor left 2 #0000ff", "setMeterBarColor right 2 #0000ff"}},
                      DropCase{"ThirdMeterPanelColoursBarThreeOfBothMeters",
                               "pmeter3",
                               {"setListColor audition #a0a0a4", "setListColor passed #008000",
                                "setMeterBarColor left 3 #0000ff", "setMeterBarColor right 3 #0000ff"}}),
    named_cases::CaseName{});

TEST_F(PrefsColours, TheDropCarriesTheBackgroundColourNotTheCellDraggedFrom) {
    rightClickCell(4); // navy
    dragFromGrid(11, "ListBox2");
    EXPECT_EQ(sampleColor("ListBox2"), QColor(0x00, 0x00, 0x80));
    EXPECT_TRUE(dialog_->auditionSampleChanged());
    EXPECT_FALSE(dialog_->passedSampleChanged());
}

TEST_F(PrefsColours, EachDropMarksOnlyItsOwnChange) {
    rightClickCell(9);
    // The middle panel is the target, so a flag wrongly set for the panel on either side would
    // show.
    dragFromGrid(9, "pmeter2");
    EXPECT_FALSE(dialog_->meter1Changed());
    EXPECT_TRUE(dialog_->meter2Changed());
    EXPECT_FALSE(dialog_->meter3Changed());
    EXPECT_FALSE(dialog_->auditionSampleChanged());
    EXPECT_FALSE(dialog_->passedSampleChanged());
}

TEST_F(PrefsColours, WhiteDroppedOnASampleLeavesThatListsColourOnOk) {
    rightClickCell(15);
    dragFromGrid(15, "ListBox2");
    EXPECT_EQ(sampleColor("ListBox2"), QColor(Qt::white));
    // The drop still counts as a change of the sample, so its font is given to the list.
    EXPECT_EQ(appliedOnOk(), (QStringList{"setListColor passed #008000", "setListFont audition Serif"}));
    EXPECT_EQ(window_.listColor(WindowList::Audition), QColor(Qt::gray));
}

TEST_F(PrefsColours, WhiteDroppedOnAMeterPanelIsApplied) {
    // No cell is right-clicked first, which makes this drag carry white. Unlike the lists, the
    // meter bars accept it.
    dragFromGrid(0, "pMeter1"); // the grid starts with white as its background
    EXPECT_EQ(appliedOnOk(),
              (QStringList{"setListColor audition #a0a0a4", "setListColor passed #008000",
                           "setMeterBarColor left 1 #ffffff", "setMeterBarColor right 1 #ffffff"}));
}

TEST_F(PrefsTest, AStoredListColourIsAppliedOnOkWithoutAnyDrop) {
    // The numbers are colours with blue in the lowest byte: 255 is 0x0000ff, pure blue, and
    // 16777215 is 0xffffff, white.
    writeSettings("[General]\nalColour=255\nplColour=16777215\n");
    window_.setListColorQuietly(WindowList::Passed, QColor(Qt::gray));
    openDialog();
    click("bbOK");
    EXPECT_EQ(window_.listColor(WindowList::Audition), QColor(0x00, 0x00, 0xff));
    // White from the file is refused like a dropped white.
    EXPECT_EQ(window_.listColor(WindowList::Passed), QColor(Qt::gray));
}

// Drags that do not come from the grid, and targets that take none.
struct RefusedCase {
    const char* name;
    const char* target;
    const char* source; // "grid", "text", "files" or the object name of a sample list
};

class PrefsRefusedDrops : public PrefsColours, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PrefsRefusedDrops, ChangeNothing) {
    const RefusedCase& row = GetParam();
    const QString source = QString::fromLatin1(row.source);
    QWidget& target = child<QWidget>(row.target);
    const QPalette before = target.palette();
    if (source == "grid") {
        // The grid does start a drag here, and dragFromGrid checks that. What must fail is the
        // drop, because these two targets take no colours; the palette and flag checks below show
        // it.
        rightClickCell(10);
        dragFromGrid(10, row.target);
    } else {
        std::unique_ptr<QMimeData> data;
        if (source == "text") {
            data = std::make_unique<QMimeData>();
            data->setText(QStringLiteral("#00ff00"));
            // The data holds a real colour as well as its text, so the refusal cannot be due to a
            // missing colour: carrying one is not enough to be taken.
            data->setColorData(QColor(Qt::green));
        } else if (source == "files") {
            data = std::make_unique<QMimeData>();
            data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav"))});
        } else {
            auto& list = child<QListWidget>(row.source);
            // The model hands over a new object that the caller must free, hence the unique_ptr.
            // Row 0 stands for dragging the sample's own entry.
            data.reset(list.model()->mimeData({list.model()->index(0, 0)}));
        }
        const DropResult dropped = carry(*data, target);
        // carry stops after a refused enter event, as a real drag would, so no move or drop is
        // sent and nothing later could change the target.
        EXPECT_FALSE(dropped.enterAccepted);
    }
    EXPECT_EQ(target.palette(), before);
    EXPECT_FALSE(dialog_->auditionSampleChanged() || dialog_->passedSampleChanged() ||
                 dialog_->meter1Changed() || dialog_->meter2Changed() || dialog_->meter3Changed());
}

INSTANTIATE_TEST_SUITE_P(
    Drags, PrefsRefusedDrops,
    ::testing::Values(RefusedCase{"PassedSampleOntoAuditionSample", "ListBox2", "ListBox3"},
                      RefusedCase{"AuditionSampleOntoPassedSample", "ListBox3", "ListBox2"},
                      RefusedCase{"AuditionSampleOntoMeterPanel", "pMeter1", "ListBox2"},
                      RefusedCase{"ColourTextOntoAuditionSample", "ListBox2", "text"},
                      RefusedCase{"ColourTextOntoMeterPanel", "pmeter3", "text"},
                      RefusedCase{"FilesOntoPassedSample", "ListBox3", "files"},
                      RefusedCase{"GridOntoDirectorySample", "ListBox1", "grid"},
                      RefusedCase{"GridOntoFontButton", "bbPrefFont", "grid"}),
    named_cases::CaseName{});

// Fonts go to the sample that is selected when the font dialog is confirmed.
struct FontCase {
    const char* name;
    const char* selected; // the sample clicked first, or nullptr for none
    bool confirmed;
    QStringList applied;
};

class PrefsFonts : public PrefsColours, public ::testing::WithParamInterface<FontCase> {};

TEST_P(PrefsFonts, GoToTheSelectedSampleOnly) {
    const FontCase& row = GetParam();
    if (row.selected != nullptr) {
        auto& list = child<QListWidget>(row.selected);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    } else {
        auto& list = child<QListWidget>("ListBox2");
        // The audition sample's entry is selected when the dialog opens, and a click with Control
        // toggles it off. If it were not selected at first, the same click would select it, which
        // the assertion below catches.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list.visualItemRect(list.item(0)).center());
        ASSERT_FALSE(list.item(0)->isSelected());
    }
    const QFont chosen(QStringLiteral("Monospace"), 14);
    const bool confirmed = row.confirmed;
    // The hook captures locals of this test by reference. That holds because it is called only by
    // the click below, and the fixture's destructor replaces it after the test.
    Prefs::setFontChooser([&](QWidget*, const QFont&) -> std::optional<QFont> {
        if (confirmed)
            return chosen;
        return std::nullopt;
    });
    click("bbPrefFont");
    // The expected state of the samples is derived from the expected calls. For the passed case,
    // applied holds only the passed call, so toAudition is false and toPassed true; with nothing
    // selected or the font dialog cancelled, both are false.
    const bool toAudition = row.applied.contains("setListFont audition Monospace");
    const bool toPassed = row.applied.contains("setListFont passed Monospace");
    // The recorded call names the font's family only, so the size of 14 points is checked here on
    // the sample itself.
    EXPECT_EQ(child<QListWidget>("ListBox2").font() == chosen, toAudition);
    EXPECT_EQ(child<QListWidget>("ListBox3").font() == chosen, toPassed);
    EXPECT_EQ(dialog_->auditionSampleChanged(), toAudition);
    EXPECT_EQ(dialog_->passedSampleChanged(), toPassed);
    QStringList fonts;
    for (const QString& call : appliedOnOk()) {
        if (call.startsWith("setListFont"))
            fonts << call;
    }
    EXPECT_EQ(fonts, row.applied);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, PrefsFonts,
    ::testing::Values(FontCase{"AuditionSelected", "ListBox2", true, {"setListFont audition Monospace"}},
                      FontCase{"PassedSelectedChangesOnlyThePassedList",
                               "ListBox3",
                               true,
                               {"setListFont passed Monospace"}},
                      FontCase{"NeitherSelected", nullptr, true, {}},
                      FontCase{"FontDialogCancelled", "ListBox3", false, {}}),
    named_cases::CaseName{});

TEST_F(PrefsColours, FontDialogStartsFromItsOwnFontAndThenTheLastOneChosen) {
    std::vector<QFont> offered;
    Prefs::setFontChooser([&](QWidget*, const QFont& initial) -> std::optional<QFont> {
        offered.push_back(initial);
        // The offer is stored before the count is tested, so it is the second dialog that gets
        // cancelled. The third offer then shows that a cancelled dialog does not disturb the
        // remembered font.
        if (offered.size() == 2)
            return std::nullopt;
        return QFont(QStringLiteral("Monospace"), 14);
    });
    click("bbPrefFont");
    click("bbPrefFont");
    click("bbPrefFont");
    ASSERT_EQ(offered.size(), 3U);
    EXPECT_EQ(offered[0].family(), "MS Sans Serif");
    EXPECT_EQ(offered[0].pixelSize(), 11);
    EXPECT_EQ(offered[1], QFont(QStringLiteral("Monospace"), 14));
    EXPECT_EQ(offered[2], QFont(QStringLiteral("Monospace"), 14));
}

TEST_F(PrefsColours, ColoursAndFontsAreLostOnCancel) {
    rightClickCell(13);
    dragFromGrid(13, "ListBox3");
    dragFromGrid(13, "pMeter1");
    // No sample is clicked first, so this font goes to the audition sample, which is selected from
    // the start. The last check of the test reads that sample again.
    Prefs::setFontChooser([](QWidget*, const QFont&) { return QFont(QStringLiteral("Monospace")); });
    click("bbPrefFont");
    window_.forgetCalls();
    click("bbCancel");
    EXPECT_TRUE(window_.calls().isEmpty());
    EXPECT_EQ(window_.listColor(WindowList::Passed), QColor(Qt::darkGreen));
    EXPECT_EQ(window_.meterBarColor(WindowMeter::Left, 1), QColor(Qt::green));

    // The next opening starts again from the window.
    openDialog();
    EXPECT_EQ(sampleColor("ListBox3"), QColor(Qt::darkGreen));
    EXPECT_EQ(panelColor("pMeter1"), QColor(Qt::green));
    EXPECT_EQ(child<QListWidget>("ListBox2").font().family(),
              window_.listFont(WindowList::Audition).family());
}

} // namespace
} // namespace cantrevo::test
