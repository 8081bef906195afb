#include "../named_cases.h"
#include "../qstring_printer.h"
#include "../widgets/paint_probe.h"
#include "widgets/pane_splitter.h"
#include "widgets/toolbar_icons.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSplitter>

namespace cantrevo {
namespace {

using named_cases::CaseName;

class WindowLayout : public test::WindowTest {
protected:
    // Shows the window at the size, with its panes laid out for it.
    MainWindow& showAt(int width, int height) {
        MainWindow& window = showWindow();
        window.resize(width, height);
        EXPECT_TRUE(QTest::qWaitFor([&] { return panes().width() == window.width(); }, 2000));
        return window;
    }

    PaneSplitter& panes() { return *window_->findChild<PaneSplitter*>(QStringLiteral("Panel1")); }
    PaneSplitterHandle& splitter(const char* name) {
        return *window_->findChild<PaneSplitterHandle*>(QLatin1String(name));
    }

    // Drags the splitter with the mouse as far as it goes towards the position, and lets go.
    static int dragTo(PaneSplitterHandle& handle, int left) {
        const QPoint grip(handle.width() / 2, handle.height() / 2);
        const int gripX = handle.x() + grip.x();
        const int startLeft = handle.Left();
        QTest::mousePress(&handle, Qt::LeftButton, {}, grip);
        for (int step = 1; step <= 4; ++step) {
            const int pointerX = gripX + (left - startLeft) * step / 4;
            QTest::mouseMove(&handle, QPoint(pointerX - handle.x(), grip.y()));
        }
        QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(handle.width() / 2, grip.y()));
        return handle.Left();
    }
};

TEST_F(WindowLayout, StopsTheFirstSplitter100PixelsFromTheLeftAnd300FromTheRight) {
    showAt(1000, 600);
    PaneSplitterHandle& splitter1 = splitter("Splitter1");
    EXPECT_EQ(dragTo(splitter1, 20), 100);
    EXPECT_EQ(panes().sizes()[0], 100);
    EXPECT_EQ(dragTo(splitter1, 990), 1000 - 300 - panes().handleWidth());
}

TEST_F(WindowLayout, StopsTheSecondSplitter100PixelsFromTheRightAnd200FromTheLeft) {
    // Narrow enough that the first pane leaves room left of 200 pixels.
    const MainWindow& window = showAt(300, 480);
    const int narrowWidth = window.width();
    PaneSplitterHandle& splitter2 = splitter("Splitter2");
    EXPECT_EQ(dragTo(splitter2, narrowWidth), narrowWidth - 100 - panes().handleWidth());
    EXPECT_GE(dragTo(splitter2, 0), 200);
    showAt(1000, 600);
    EXPECT_EQ(dragTo(splitter2, 990), 1000 - 100 - panes().handleWidth());
    EXPECT_EQ(panes().sizes()[2], 100);
}

TEST_F(WindowLayout, KeepsTheSecondSplitterFivePixelsRightOfWhereTheFirstWasDragged) {
    showAt(1000, 600);
    ASSERT_EQ(dragTo(splitter("Splitter1"), 300), 300);
    EXPECT_EQ(dragTo(splitter("Splitter2"), 0), 305);
}

TEST_F(WindowLayout, KeepsTheFirstSplitterFivePixelsLeftOfWhereTheSecondWasDragged) {
    showAt(1000, 600);
    ASSERT_EQ(dragTo(splitter("Splitter2"), 600), 600);
    EXPECT_EQ(dragTo(splitter("Splitter1"), 990), 595);
}

class QuickCopyImage : public test::WindowTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(QuickCopyImage, Is33PixelsSquareWithItsGlyphDrawnForTheScreensPixels) {
    MainWindow& window = showWindow();
    auto& image = *window.findChild<QLabel*>(QStringLiteral("Image1"));
    EXPECT_EQ(image.size(), QSize(33, 33));

    const double dpr = GetParam().dpr;
    const QImage shown = renderAt(image, dpr).convertToFormat(QImage::Format_ARGB32);
    const QImage glyph =
        quickCopyPicture(QSize(33, 33), dpr).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), glyph.size());
    // Every opaque pixel of the glyph is on the screen as drawn, and the glyph spans the image.
    int lowestInkedRow = -1;
    int differing = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (glyph.pixelColor(x, y).alpha() != 255)
                continue;
            lowestInkedRow = y;
            differing += shown.pixel(x, y) != glyph.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GE(lowestInkedRow, glyph.height() * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuickCopyImage,
                         ::testing::Values(RatioCase{"AtOne", 1}, RatioCase{"AtTwo", 2}), CaseName());

} // namespace
} // namespace cantrevo
