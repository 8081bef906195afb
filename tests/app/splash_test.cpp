/*
 * Builds the splash form without showing it and checks its frame, its picture and its version
 * label. Each test makes its own Splash and finds the labels among its children, the picture by
 * object name and the version by its text.
 */
#include "../qstring_printer.h"
#include "app/splash.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>

namespace cantrevo {
namespace {

const QString versionText = QStringLiteral("Version 2.01");

TEST(SplashTest, IsABorderlessFormOfItsSizeInTheMiddleOfTheScreen) {
    Splash splash;
    EXPECT_EQ(splash.objectName(), QStringLiteral("fSplash"));
    EXPECT_EQ(splash.size(), QSize(187, 280));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    ASSERT_NE(splash.screen(), nullptr);
    const QPoint offCentre = splash.frameGeometry().center() - splash.screen()->geometry().center();
    // QRect::center rounds down for even sizes, so the offsets of both axes together may come to
    // one pixel.
    EXPECT_LE(offCentre.manhattanLength(), 1);
}

TEST(SplashTest, PictureFillsTheForm) {
    Splash splash;
    const auto* picture = splash.findChild<QLabel*>(QStringLiteral("imSplash"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry(), splash.rect());
    EXPECT_TRUE(picture->hasScaledContents());
    EXPECT_FALSE(picture->pixmap().isNull());
}

TEST(SplashTest, VersionIsWrittenInSilverOverThePictureAt112By88) {
    Splash splash;
    splash.ensurePolished();
    QLabel* version = nullptr;
    for (QLabel* label : splash.findChildren<QLabel*>())
        if (label->text() == versionText)
            version = label;
    ASSERT_NE(version, nullptr);
    // Polishing applies the style's font and palette, which the colour and width checks below
    // read.
    version->ensurePolished();
    EXPECT_EQ(version->pos(), QPoint(112, 88));
    EXPECT_FALSE(version->autoFillBackground());
    EXPECT_EQ(version->palette().color(version->foregroundRole()), QColor(192, 192, 192));
    EXPECT_GE(version->width(), QFontMetrics(version->font()).horizontalAdvance(versionText));
    // The form is 187 wide, so its last column is 186; from x 112 the label may be at most 75
    // pixels wide.
    EXPECT_LE(version->geometry().right(), splash.rect().right());

    // Over the picture: drawn after it, so not hidden beneath it.
    const auto* picture = splash.findChild<QLabel*>(QStringLiteral("imSplash"));
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(splash.children().indexOf(version), splash.children().indexOf(picture));
}

} // namespace
} // namespace cantrevo
