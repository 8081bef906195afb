/*
 * Checks the row of sixteen colour cells: its layout, the choice of the background by right click,
 * its drawing at each screen ratio, and the drags it starts. The fixture shows a grid of its
 * preferred size, and tests aim the mouse at cell centres taken from cellRect. Drags don't run for
 * real: dragged installs a runner that reads the colour out of the drag's data through
 * droppedColor, so the drag tests cover both packing and unpacking.
 */
#include "../named_cases.h"
#include "paint_probe.h"
#include "widgets/color_grid.h"

#include <gtest/gtest.h>
#include <optional>

#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

class ColorGridTest : public ::testing::Test {
protected:
    ColorGridTest() {
        grid.resize(grid.sizeHint());
        grid.show();
    }
    // The runner is set on the class, not on one grid, and refers to a local of a finished dragged
    // call; clearing it here keeps it from reaching the next test.
    ~ColorGridTest() override { ColorGrid::setDragRunner({}); }

    QPoint centreOf(int cell) const { return grid.cellRect(cell).center(); }

    // The colour of each drag the grid starts while the steps run; nothing when none starts.
    std::optional<QColor> dragged(const std::function<void()>& steps) {
        // Stays empty unless the runner is called and finds a colour in the drag's data; with
        // several drags the last one wins. The runner writes to this local, so the steps must
        // finish their drags before they return.
        std::optional<QColor> carried;
        ColorGrid::setDragRunner(
            [&carried](QDrag& drag) { carried = ColorGrid::droppedColor(drag.mimeData()); });
        steps();
        return carried;
    }

    ColorGrid grid;
};

TEST_F(ColorGridTest, HoldsTheSixteenStandardColoursInOneRowFromBlackToWhite) {
    const char* const names[] = {"#000000", "#800000", "#008000", "#808000", "#000080", "#800080",
                                 "#008080", "#808080", "#c0c0c0", "#ff0000", "#00ff00", "#ffff00",
                                 "#0000ff", "#ff00ff", "#00ffff", "#ffffff"};
    for (int cell = 0; cell < ColorGrid::ColorCount; ++cell) {
        EXPECT_EQ(ColorGrid::standardColor(cell).name(), names[cell]) << cell;
        EXPECT_EQ(grid.cellAt(centreOf(cell)), cell);
        EXPECT_EQ(grid.cellRect(cell).top(), 0);
        // QRect::right() is the last column inside the cell, so the + 1 demands that neighbours
        // touch without a gap or an overlap.
        if (cell > 0) {
            EXPECT_EQ(grid.cellRect(cell).left(), grid.cellRect(cell - 1).right() + 1);
        }
    }
    EXPECT_EQ(grid.cellRect(15).right(), grid.width() - 1);
    EXPECT_EQ(grid.cellAt(QPoint(-1, 2)), -1);
}

TEST_F(ColorGridTest, StartsWithWhiteAsTheBackground) {
    EXPECT_EQ(grid.backgroundIndex(), ColorGrid::WhiteIndex);
    EXPECT_EQ(grid.backgroundColor(), QColor(Qt::white));
}

// One click on a fresh grid, whose background is cell 15. Clicks that must be ignored therefore
// expect 15 and no signal, and so does a right click on cell 15 itself.
struct ClickCase {
    const char* name;
    Qt::MouseButton button;
    int cell;
    int background; // afterwards
    int changes;    // reported
};

class ColorGridClicks : public ColorGridTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ColorGridClicks, OnlyARightClickChoosesTheBackground) {
    const ClickCase& row = GetParam();
    QSignalSpy changed(&grid, &ColorGrid::backgroundChanged);
    QTest::mouseClick(&grid, row.button, {}, centreOf(row.cell));
    EXPECT_EQ(grid.backgroundIndex(), row.background);
    EXPECT_EQ(changed.count(), row.changes);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ColorGridClicks,
                         ::testing::Values(ClickCase{"RightClickOnRed", Qt::RightButton, 9, 9, 1},
                                           ClickCase{"RightClickOnBlack", Qt::RightButton, 0, 0, 1},
                                           ClickCase{"RightClickOnTheBackgroundAlready", Qt::RightButton, 15,
                                                     15, 0},
                                           ClickCase{"LeftClickOnRed", Qt::LeftButton, 9, 15, 0},
                                           ClickCase{"MiddleClickOnRed", Qt::MiddleButton, 9, 15, 0}),
                         named_cases::CaseName{});

// Whether any pixel inside the cell (its border left out) has the colour.
bool cellShows(const QImage& image, const QRect& cell, const QColor& color) {
    // The cell is in logical units and the image in device pixels, hence the scaling. For a cell
    // over columns 0 to 11 at ratio 1, inside runs from 2 to 10 and the loop stops before its last
    // column, so columns 2 to 9 are searched.
    const double dpr = image.devicePixelRatio();
    const QRect inside(
        QPoint(static_cast<int>((cell.left() + 2) * dpr), static_cast<int>((cell.top() + 2) * dpr)),
        QPoint(static_cast<int>((cell.right() - 1) * dpr), static_cast<int>((cell.bottom() - 1) * dpr)));
    for (int y = inside.top(); y < inside.bottom(); ++y) {
        for (int x = inside.left(); x < inside.right(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

class ColorGridPainting : public ColorGridTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(ColorGridPainting, FillsEachCellWithItsColourAndMarksOnlyTheBackgroundCell) {
    grid.setBackgroundIndex(8); // silver, marked in black
    const QImage image = renderAt(grid, GetParam().dpr);
    for (int cell = 0; cell < ColorGrid::ColorCount; ++cell) {
        const QRect rect = grid.cellRect(cell);
        // Three units in from the cell's corner, the plain colour must show even in the marked
        // cell, so the mark may not cover this point.
        const QPoint corner(static_cast<int>((rect.left() + 3) * GetParam().dpr),
                            static_cast<int>((rect.top() + 3) * GetParam().dpr));
        EXPECT_EQ(image.pixelColor(corner), ColorGrid::standardColor(cell)) << cell;
        // Black is also the colour of the mark, so the black cell would show it with or without
        // one.
        if (cell != 0) {
            EXPECT_EQ(cellShows(image, rect, Qt::black), cell == 8) << cell;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ColorGridPainting, everyScreenRatio(), named_cases::CaseName{});

TEST_F(ColorGridTest, RepaintsWhenTheBackgroundMoves) {
    PaintCounter painted(grid);
    ASSERT_TRUE(showPainted(grid, painted));
    EXPECT_TRUE(repaintsOn(painted, [&] { QTest::mouseClick(&grid, Qt::RightButton, {}, centreOf(4)); }));
    // Cell 4 is the background by now, so the same click leaves nothing new to draw.
    EXPECT_FALSE(repaintsOn(painted, [&] { QTest::mouseClick(&grid, Qt::RightButton, {}, centreOf(4)); }));
}

TEST_F(ColorGridTest, IgnoresBackgroundIndexesOutsideTheGrid) {
    // The valid range is 0 to 15: 16 is one past its end, and -1 is what cellAt gives for a point
    // outside the grid.
    grid.setBackgroundIndex(16);
    grid.setBackgroundIndex(-1);
    EXPECT_EQ(grid.backgroundIndex(), ColorGrid::WhiteIndex);
}

TEST_F(ColorGridTest, PressingAndMovingDragsTheBackgroundColourWhicheverCellIsPressed) {
    // Makes blue, cell 12, the background, while the press below lands on green, cell 2; the
    // carried colour then shows which of the two the drag takes.
    QTest::mouseClick(&grid, Qt::RightButton, {}, centreOf(12));
    const std::optional<QColor> carried = dragged([&] {
        QTest::mousePress(&grid, Qt::LeftButton, {}, centreOf(2));
        // One pixel more than the distance Qt sets for telling a drag from a click.
        QTest::mouseMove(&grid, centreOf(2) + QPoint(QApplication::startDragDistance() + 1, 0));
        QTest::mouseRelease(&grid, Qt::LeftButton, {}, centreOf(3));
    });
    EXPECT_EQ(carried, std::optional<QColor>(QColor(Qt::blue)));
}

TEST_F(ColorGridTest, AMoveShorterThanTheDragDistanceOrWithoutThePressStartsNoDrag) {
    // The first move, made with the button held, is only one pixel long; the last one goes six
    // cells along, but after the release.
    EXPECT_EQ(dragged([&] {
                  QTest::mousePress(&grid, Qt::LeftButton, {}, centreOf(2));
                  QTest::mouseMove(&grid, centreOf(2) + QPoint(1, 0));
                  QTest::mouseRelease(&grid, Qt::LeftButton, {}, centreOf(2) + QPoint(1, 0));
                  QTest::mouseMove(&grid, centreOf(8));
              }),
              std::nullopt);
}

TEST(ColorGridDrops, CarryOnlyTheGridsOwnData) {
    // Plain text and Qt's own colour format both name red here, yet neither is accepted: the
    // colour must come under MimeType. Null data, and bytes under that type that name no colour,
    // give nullopt as well.
    QMimeData text;
    text.setText(QStringLiteral("#ff0000"));
    text.setColorData(QColor(Qt::red));
    EXPECT_EQ(ColorGrid::droppedColor(&text), std::nullopt);
    EXPECT_EQ(ColorGrid::droppedColor(nullptr), std::nullopt);
    QMimeData broken;
    broken.setData(ColorGrid::MimeType, "not a colour");
    EXPECT_EQ(ColorGrid::droppedColor(&broken), std::nullopt);
    QMimeData grid;
    grid.setData(ColorGrid::MimeType, "#008080");
    EXPECT_EQ(ColorGrid::droppedColor(&grid), std::optional<QColor>(QColor(0x00, 0x80, 0x80)));
}

} // namespace
} // namespace cantrevo
