/*
 * Tests the About box with machine facts supplied by the fixture, then the real reader of those
 * facts, and last the command that shows the box modally. The box takes a function instead of
 * values and calls it when shown, so a test sets the fixture's facts first and opens the box
 * afterwards. Labels and buttons are found by object name, which makes those names part of what is
 * tested.
 */
#include "../qstring_printer.h"
#include "components/cpu_info.h"
#include "components/system_info.h"
#include "dialog_test_support.h"
#include "dialogs/about_box.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace cantrevo {
namespace {

class AboutBoxTest : public ::testing::Test {
protected:
    AboutBox& open() {
        // The function returns the fixture's facts as they are at the time of the call, so a
        // change made between hide and show reaches the box.
        box = std::make_unique<AboutBox>(nullptr, [this] { return facts; });
        box->show();
        return *box;
    }
    QString text(const char* label) const {
        const auto* widget = box->findChild<QLabel*>(QString::fromLatin1(label));
        // A missing label is recorded as a failure and gives an empty text, so the test goes on
        // without following a null pointer.
        EXPECT_NE(widget, nullptr) << label;
        return widget != nullptr ? widget->text() : QString();
    }

    MachineFacts facts{QStringLiteral("Pentium MMX"), QStringLiteral("Intel Corporation"), 64000000, 12000000,
                       QStringLiteral("Debian GNU/Linux Version 12\n (Build 6.1.0-18-amd64: Linux #1 SMP)")};
    // Declared after facts, so it is destroyed first and its function never outlives what it
    // reads.
    std::unique_ptr<AboutBox> box;
};

TEST_F(AboutBoxTest, ShowsTheProgramAndTheMachineFacts) {
    open();
    EXPECT_EQ(box->objectName(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(text("ProductName"), QStringLiteral("Cantrevo!"));
    EXPECT_EQ(text("Version"), QStringLiteral("Version : 1.07.00"));
    EXPECT_EQ(text("lbSystemInformation"), QStringLiteral("System Information"));
    EXPECT_EQ(text("lbCpu"), QStringLiteral("CPU :"));
    EXPECT_EQ(text("lbVendor"), QStringLiteral("Vendor :"));
    EXPECT_EQ(text("lbPhysMem"), QStringLiteral("Physical Memory :"));
    EXPECT_EQ(text("lbAvailMem"), QStringLiteral("Available Memory :"));
    EXPECT_EQ(text("lbOperatingSystem"), QStringLiteral("Operating System :"));
    EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap().isNull());

    EXPECT_EQ(text("lCpu"), QStringLiteral("Pentium MMX"));
    EXPECT_EQ(text("lVendor"), QStringLiteral("Intel Corporation"));
    // A Mb is 1,000,000 bytes here, not 1,048,576: 64000000 bytes give 64.
    EXPECT_EQ(text("lPhysMem"), QStringLiteral("64 Mb"));
    EXPECT_EQ(text("lAvailMem"), QStringLiteral("12 Mb"));
    EXPECT_EQ(text("lOperatingSystem"), facts.osVersion);
}

TEST_F(AboutBoxTest, CountsMemoryOf4GigabytesAndMoreWithoutWrapping) {
    // This is 2 to the 36th, which would become 0 in 32 bits. Divided by 1,000,000 it is 68719.47,
    // shown as 68719; 4999999999 likewise gives 4999, so the fraction is cut, not rounded.
    facts.totalPhysBytes = 68719476736; // 64 GiB
    facts.availPhysBytes = 4999999999;
    open();
    EXPECT_EQ(text("lPhysMem"), QStringLiteral("68719 Mb"));
    EXPECT_EQ(text("lAvailMem"), QStringLiteral("4999 Mb"));
}

TEST_F(AboutBoxTest, ReadsTheFactsAfreshEachTimeItIsShown) {
    open();
    box->hide();
    facts.availPhysBytes = 3000000;
    box->show();
    EXPECT_EQ(text("lAvailMem"), QStringLiteral("3 Mb"));
}

TEST_F(AboutBoxTest, IsCentredOnTheScreenAtTheSizeItsFactsGiveIt) {
    // The long build text widens the box beyond its usual size, so centring has to use the size
    // after the labels are filled.
    facts.osVersion =
        QStringLiteral("A distribution with a long name Version 1\n (Build %1)").arg(QString(120, u'x'));
    open();
    const QPoint offset = box->geometry().center() - box->screen()->availableGeometry().center();
    // A difference of up to two pixels is allowed, because centres of odd and even sizes cannot
    // coincide exactly.
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
}

TEST_F(AboutBoxTest, OkClosesIt) {
    open();
    auto* ok = box->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), QDialog::Accepted);
}

TEST(MachineFactsOfThisMachine, AreThoseOfTheProcessorAndSystemComponents) {
    const MachineFacts facts = readMachineFacts();
    const cxCPU processor;
    const tvAPIThing system;
    EXPECT_EQ(facts.cpu, processor.CPU());
    EXPECT_EQ(facts.vendor, processor.Vendor());
    EXPECT_EQ(facts.osVersion, system.OSVersion());
    EXPECT_TRUE(facts.osVersion.contains(QStringLiteral("\n (Build "))) << facts.osVersion.toStdString();
    // The memory figures are checked by bounds, as a second reading of the free memory could
    // differ.
    EXPECT_GT(facts.totalPhysBytes, 0);
    EXPECT_GE(facts.availPhysBytes, 0);
    EXPECT_LE(facts.availPhysBytes, facts.totalPhysBytes);
}

TEST(AboutCommand, ShowsTheBoxModallyOverTheWindow) {
    test::WindowStandIn window;
    bool shown = false;
    // showAbout does not return while the box is open, so the checks are queued beforehand and run
    // from the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_EQ(box->parentWidget(), window.window());
        EXPECT_FALSE(box->findChild<QLabel*>(QStringLiteral("lPhysMem"))->text().isEmpty());
        // The click ends the modal loop; without it showAbout would keep waiting.
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    showAbout(window);
    // Shows that the queued steps really ran and got past finding the box.
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace cantrevo
