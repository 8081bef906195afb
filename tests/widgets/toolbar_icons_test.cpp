/*
 * Checks the pictures of the toolbar, the program icon and the splash screen by rendering them and
 * measuring their pixels. Icon lookup in Qt depends on process-wide theme settings, so the
 * fixtures clear these before a test and put them back afterwards. One derived fixture then
 * installs a small theme of its own on disk to show which source wins. The pixel thresholds are
 * loose on purpose: they tell a drawn picture from an empty or solid one without fixing its exact
 * look.
 */
#include "../named_cases.h"
#include "widgets/toolbar_icons.h"

#include <gtest/gtest.h>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// Opaque pixels of a picture, and whether it also leaves some of its square clear.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 200;
    // An alpha above 200 leaves out the faint pixels of smoothed edges, so a count below the full
    // area means that part of the square is clear or translucent.
    return count;
}

// Each test starts without a desktop icon theme, so the icons are our own, and leaves none behind.
class ToolbarIconsTest : public ::testing::Test {
protected:
    // The four settings are saved in the initialiser list, which runs before the body overwrites
    // them.
    ToolbarIconsTest()
        : themeName_(QIcon::themeName()), searchPaths_(QIcon::themeSearchPaths()),
          fallbackPaths_(QIcon::fallbackSearchPaths()), fallbackTheme_(QIcon::fallbackThemeName()) {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setFallbackThemeName(QString());
        QIcon::setThemeName(QString());
    }
    ~ToolbarIconsTest() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setFallbackSearchPaths(fallbackPaths_);
        QIcon::setFallbackThemeName(fallbackTheme_);
        QIcon::setThemeName(themeName_);
    }

private:
    QString themeName_;
    QStringList searchPaths_;
    QStringList fallbackPaths_;
    QString fallbackTheme_;
};

struct GlyphCase {
    const char* name;
    ToolbarGlyph glyph;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order matters to the test that looks up a glyph's name by position.
const std::vector<GlyphCase>& allGlyphs() {
    static const std::vector<GlyphCase> glyphs = {
        {"Exit", ToolbarGlyph::Exit},
        {"Preferences", ToolbarGlyph::Preferences},
        {"Search", ToolbarGlyph::Search},
        {"Mixer", ToolbarGlyph::Mixer},
        {"AudioProperties", ToolbarGlyph::AudioProperties},
        {"Print", ToolbarGlyph::Print},
        {"Loop", ToolbarGlyph::Loop},
        {"Stop", ToolbarGlyph::Stop},
        {"Skip", ToolbarGlyph::Skip},
        {"Pause", ToolbarGlyph::Pause},
        {"Play", ToolbarGlyph::Play},
        {"OpenList", ToolbarGlyph::OpenList},
        {"SaveList", ToolbarGlyph::SaveList},
        {"DeleteEntry", ToolbarGlyph::DeleteEntry},
        {"ClearList", ToolbarGlyph::ClearList},
        {"Bpm", ToolbarGlyph::Bpm},
        {"SwapLists", ToolbarGlyph::SwapLists},
        {"CopyFiles", ToolbarGlyph::CopyFiles},
    };
    return glyphs;
}

// The fixture base already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ToolbarGlyphTest : public ToolbarIconsTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(ToolbarGlyphTest, WithoutAThemeOurPictureIsDrawnAtEverySize) {
    const QIcon icon = toolbarIcon(GetParam().glyph);
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 24, 32}) {
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        const int opaque = opaquePixels(image);
        // Integer division gives the lower bound: at 16 pixels, 256 / 10 is 25, so at least 26
        // opaque pixels are needed.
        EXPECT_GT(opaque, side * side / 10) << side << " px";
        EXPECT_LT(opaque, side * side) << side << " px: the glyph stands on a clear ground";
    }
    // The size asked for is in logical pixels, so ratio 2 must yield 64 real pixels a side, not 32
    // pixels marked as 2x.
    const QPixmap sharp = icon.pixmap(QSize(32, 32), 2.0);
    EXPECT_EQ(sharp.size(), QSize(64, 64)) << "drawn for the device pixels of a 2x screen";
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, ToolbarGlyphTest, ::testing::ValuesIn(allGlyphs()), named_cases::CaseName());

TEST_F(ToolbarIconsTest, EveryGlyphHasAPictureOfItsOwn) {
    std::vector<QImage> seen;
    for (const GlyphCase& c : allGlyphs()) {
        const QImage image = toolbarIcon(c.glyph).pixmap(32, 32).toImage();
        // One image is stored per glyph in list order, so index i names the glyph that seen[i]
        // came from. Comparing with the earlier images alone still covers every pair once.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(image, seen[i]) << c.name << " looks like " << allGlyphs()[i].name;
        seen.push_back(image);
    }
}

// A theme of one icon, a plain blue square, under the standard name of Play.
class ToolbarThemeTest : public ToolbarIconsTest {
protected:
    // The base constructor has already saved and cleared the settings, so the probe theme set here
    // replaces an empty state, and the base destructor undoes it.
    ToolbarThemeTest() {
        const QDir root(folder_.path());
        root.mkpath(QStringLiteral("probe/32x32/actions"));
        QFile index(root.filePath(QStringLiteral("probe/index.theme")));
        EXPECT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=probe\nDirectories=32x32/actions\n\n"
                    "[32x32/actions]\nSize=32\nType=Fixed\n");
        // Closing flushes the index to disk before Qt is pointed at the folder and reads it.
        index.close();
        QImage square(32, 32, QImage::Format_ARGB32);
        square.fill(Qt::blue);
        EXPECT_TRUE(
            square.save(root.filePath(QStringLiteral("probe/32x32/actions/media-playback-start.png"))));
        // The search path is the parent folder; Qt finds the theme as the subfolder with the
        // theme's name, here probe.
        QIcon::setThemeSearchPaths({folder_.path()});
        QIcon::setThemeName(QStringLiteral("probe"));
    }

    QTemporaryDir folder_;
};

TEST_F(ToolbarThemeTest, ThemeIconIsPreferredWhereTheThemeHasOne) {
    const QImage play = toolbarIcon(ToolbarGlyph::Play).pixmap(32, 32).toImage();
    // The theme picture is a solid fill, so its centre pixel is enough to recognise it.
    EXPECT_EQ(play.pixelColor(16, 16), QColor(Qt::blue));

    const QImage stop = toolbarIcon(ToolbarGlyph::Stop).pixmap(32, 32).toImage();
    EXPECT_NE(stop.pixelColor(16, 16), QColor(Qt::blue)) << "a glyph the theme lacks stays ours";
    EXPECT_GT(opaquePixels(stop), 100);
}

TEST_F(ToolbarIconsTest, ProgramIconAndDropTargetAreDrawn) {
    for (const QIcon& icon : {applicationIcon(), quickCopyIcon()}) {
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(32, 32).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_GT(opaquePixels(image), 300);
    }
    // Here 48 logical pixels at ratio 2 make 96 device pixels a side.
    EXPECT_EQ(applicationIcon().pixmap(QSize(48, 48), 2.0).size(), QSize(96, 96));
}

TEST_F(ToolbarIconsTest, SplashPictureFillsItsSizeAtTheDeviceRatio) {
    const QPixmap picture = splashPicture(QSize(187, 280), 2.0);
    ASSERT_EQ(picture.size(), QSize(374, 560));
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    const QImage image = picture.toImage();

    // Dark behind the version line at 112, 88, so that silver text on it can be read.
    double lightness = 0;
    int pixels = 0;
    // The area is given in logical pixels and doubled for the ratio: 63 by 14 becomes 126 by 28,
    // or 3528 pixels. Their mean lightness is tested, on a scale from 0 to 1, so a few light
    // pixels are allowed.
    for (int y = 88 * 2; y < 102 * 2; ++y) {
        for (int x = 112 * 2; x < 175 * 2; ++x) {
            lightness += image.pixelColor(x, y).lightnessF();
            ++pixels;
        }
    }
    EXPECT_LT(lightness / pixels, 0.3);

    // Not a plain fill: the name, the meters and the wave stand out from the ground.
    int bright = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            bright += image.pixelColor(x, y).lightnessF() > 0.6;
    // The picture has 374 * 560 = 209440 pixels, so just under one percent of them must be bright.
    EXPECT_GT(bright, 2000);
}

} // namespace
} // namespace cantrevo
