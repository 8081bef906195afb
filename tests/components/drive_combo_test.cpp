/*
 * Drives a DriveCombo over a made-up list of four mounts and checks what it lists, selects and
 * reports. The fixture owns the mounts and a log of events; the combo's lister reads the first and
 * its OnClick and OnChange handlers append to the second. A test changes the mounts, calls
 * BuildDriveList and looks at the new selection. The last test takes the real mounts of the
 * machine instead.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/drive_combo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

namespace cantrevo {
namespace {

MountInfo mountAt(const char* mountPoint, MountKind kind, const char* label = "") {
    MountInfo mount;
    mount.mountPoint = QString::fromLatin1(mountPoint);
    mount.label = QString::fromLatin1(label);
    mount.kind = kind;
    return mount;
}

class DriveComboTest : public ::testing::Test {
protected:
    DriveComboTest()
        : mounts_{mountAt("/", MountKind::Fixed), mountAt("/media/stick", MountKind::Removable, "Samples"),
                  mountAt("/mnt/cd", MountKind::CdRom, "AUDIO_CD"),
                  mountAt("/net/share", MountKind::Network)} {}

    // A combo over mounts_, recording its events in events_.
    std::unique_ptr<DriveCombo> makeCombo() {
        // The lister reads mounts_ anew at each call, so a change to mounts_ shows up at the next
        // rebuild. It holds this, so the combo must not outlive the fixture.
        auto combo = std::make_unique<DriveCombo>([this] { return mounts_; });
        // Both handlers are set after construction, so events_ holds nothing from the first fill
        // of the list.
        combo->OnClick = [this](DriveCombo& sender) { events_.push_back("click:" + sender.Drive()); };
        combo->OnChange = [this](DriveCombo& sender) { events_.push_back("change:" + sender.Drive()); };
        return combo;
    }
    static void pressKey(QWidget& widget, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack and tests can
        // check the result at once.
        QApplication::sendEvent(&widget, &press);
    }

    std::vector<MountInfo> mounts_;
    std::vector<QString> events_;
};

TEST_F(DriveComboTest, ListsTheMountsWithLabelAndMountPointAndSelectsTheFirst) {
    const auto combo = makeCombo();
    // Stops here on a wrong count, since the lines below use fixed indexes.
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("/"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Samples (/media/stick)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("AUDIO_CD (/mnt/cd)"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("/net/share"));
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_FALSE(combo->itemIcon(i).isNull());
    EXPECT_EQ(combo->Drive(), QStringLiteral("/"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(events_.empty());
}

// OnClick comes first and still sees the drive chosen before; OnChange sees the new one.
TEST_F(DriveComboTest, AUserSelectionFiresClickThenChangeOnce) {
    const auto combo = makeCombo();
    pressKey(*combo, Qt::Key_Down);
    EXPECT_EQ(combo->Drive(), QStringLiteral("/media/stick"));
    EXPECT_EQ(events_, (std::vector<QString>{"click:/", "change:/media/stick"}));
}

struct SetDriveCase {
    const char* name;
    const char* written;
    int selected;
};

// The quotes keep the row with an empty path visible in test output.
void PrintTo(const SetDriveCase& row, std::ostream* out) {
    *out << '"' << row.written << '"';
}

class DriveComboSetDrive : public DriveComboTest, public ::testing::WithParamInterface<SetDriveCase> {};

TEST_P(DriveComboSetDrive, SelectsByMountPoint) {
    const auto combo = makeCombo();
    combo->SetDrive(QStringLiteral("/mnt/cd"));
    combo->setCurrentIndex(3); // moved without SetDrive: the remembered entry is still the CD
    combo->SetDrive(QString::fromLatin1(GetParam().written));
    EXPECT_EQ(combo->currentIndex(), GetParam().selected);
    // A path that is not found changes nothing: the index stays at 3, where the line above
    // SetDrive moved it, and Drive() still gives the CD. No row asks for /net/share, so 3 can only
    // mean not found. The SecondMount row asks for the drive already remembered and must still
    // bring the index back from 3 to 2.
    EXPECT_EQ(combo->Drive(), combo->currentIndex() == 3 ? QStringLiteral("/mnt/cd")
                                                         : mounts_[GetParam().selected].mountPoint);
    EXPECT_TRUE(events_.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DriveComboSetDrive,
                         ::testing::Values(SetDriveCase{"MountPoint", "/media/stick", 1},
                                           SetDriveCase{"TrailingSlash", "/media/stick/", 1},
                                           SetDriveCase{"DoubleSlash", "/media//stick", 1},
                                           SetDriveCase{"Root", "/", 0},
                                           SetDriveCase{"SecondMount", "/mnt/cd", 2},
                                           SetDriveCase{"UnknownMount", "/media/none", 3},
                                           SetDriveCase{"Empty", "", 3}),
                         named_cases::CaseName());

TEST_F(DriveComboTest, ItemHeightFitsTheIconAndGrowsWithTheFont) {
    const auto combo = makeCombo();
    EXPECT_GE(combo->ItemHeight(), combo->iconSize().width() + 2);
    const int before = combo->ItemHeight();
    QFont large = combo->font();
    large.setPixelSize(60);
    combo->setFont(large);
    EXPECT_GT(combo->ItemHeight(), before);
    EXPECT_GE(combo->ItemHeight(), 60);
    EXPECT_EQ(combo->count(), 4);
}

TEST_F(DriveComboTest, LargeIconsRebuildTheListAndKeepTheDrive) {
    const auto combo = makeCombo();
    combo->SetDrive(QStringLiteral("/mnt/cd"));
    const int smallWidth = combo->iconSize().width();
    combo->setImageSize(ImageSize::isLarge);
    EXPECT_GT(combo->iconSize().width(), smallWidth);
    EXPECT_GE(combo->ItemHeight(), combo->iconSize().width() + 2);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->Drive(), QStringLiteral("/mnt/cd"));
    // SetDrive fires no event, so this one comes from the rebuild, which reports a change even
    // though the drive is the same.
    EXPECT_EQ(events_, std::vector<QString>{"change:/mnt/cd"});
    // Setting the size it already has must not rebuild, or a second event would appear.
    combo->setImageSize(ImageSize::isLarge);
    EXPECT_EQ(events_.size(), 1u);
}

TEST_F(DriveComboTest, ARebuildWithFewerMountsSelectsTheLastOne) {
    const auto combo = makeCombo();
    combo->SetDrive(QStringLiteral("/net/share"));
    // The chosen entry was at index 3, which is gone with two mounts left, so the selection falls
    // back to index 1.
    mounts_.resize(2);
    combo->BuildDriveList();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->Drive(), QStringLiteral("/media/stick"));
    mounts_.clear();
    combo->BuildDriveList();
    EXPECT_EQ(combo->count(), 0);
}

// The drive chosen before is still listed, one place up: it stays selected and shown.
TEST_F(DriveComboTest, ARebuildWithoutAnEarlierMountKeepsTheLastOneSelected) {
    const auto combo = makeCombo();
    combo->SetDrive(QStringLiteral("/net/share"));
    mounts_.erase(mounts_.begin() + 1);
    combo->BuildDriveList();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->Drive(), QStringLiteral("/net/share"));
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(DriveComboTest, AnotherListerReplacesTheDrives) {
    DriveCombo combo;
    // The new lister takes effect at once, with no call to BuildDriveList.
    combo.setMountLister([this] { return mounts_; });
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Samples (/media/stick)"));
    EXPECT_EQ(combo.Drive(), QStringLiteral("/"));
}

TEST(DriveComboOfThisMachine, ListsTheRootFileSystem) {
    const DriveCombo combo;
    ASSERT_GE(combo.count(), 1);
    EXPECT_EQ(combo.Drive(), QStringLiteral("/"));
}

} // namespace
} // namespace cantrevo
