/*
 * Checks a read-only field that shows an elapsed time: its text at rest, its place in the tab
 * order, its ink colour, when it repaints and whether its fixed width holds the longest times.
 * Plain properties are read straight from the widget, while colour is judged by counting pixels in
 * an image from renderAt. Repainting is judged by a PaintCounter, which needs the field to be
 * shown and painted once before repaintsOn can tell a new paint from the first one. The width test
 * runs once for each TimeCase.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "paint_probe.h"
#include "widgets/elapsed_time_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// The resting text has a colon before its last three digits, where the running times below have a
// dot, so it is compared as a literal.
const QString atRest = QStringLiteral(" 0:00:000");

TEST(ElapsedTimeFieldTest, StartsAtRestAndIsReadOnly) {
    ElapsedTimeField field;
    EXPECT_EQ(field.text(), atRest);
    EXPECT_TRUE(field.isReadOnly());
    QTest::keyClicks(&field, QStringLiteral("12"));
    EXPECT_EQ(field.text(), atRest);
}

TEST(ElapsedTimeFieldTest, TabPassesItBy) {
    QWidget window;
    // The layout gives the three widgets added to it to window as children, so window deletes them
    // when the test ends.
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* field = new ElapsedTimeField;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget has focus only while its window is active, so the waits for hasFocus() could not
    // succeed before this one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return before->hasFocus(); }));

    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return after->hasFocus(); }));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
}

TEST(ElapsedTimeFieldTest, WritesInMaroon) {
    ElapsedTimeField field;
    // The width never drops below the field's own, and the height is at least 24, which leaves
    // rows to scan once the borders are skipped.
    field.resize(field.sizeHint().expandedTo(QSize(field.width(), 24)));
    const QImage image = renderAt(field, 1);
    int maroonInk = 0;
    int otherInk = 0;
    // Three pixels are left out on each side so that the frame is not counted as ink.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.lightness() > 200)
                continue;
            // Red must lead both other channels by more than 40: (128, 0, 0) counts as maroon,
            // while black fails the test and, with lightness 0, counts as other ink.
            if (pixel.red() > pixel.green() + 40 && pixel.red() > pixel.blue() + 40)
                ++maroonInk;
            else if (pixel.lightness() < 100)
                ++otherInk;
        }
    }
    // Without this lower bound an image with no text at all would pass the check for other ink.
    EXPECT_GT(maroonInk, 20);
    EXPECT_EQ(otherInk, 0);
}

TEST(ElapsedTimeFieldTest, ResetShowsTheTimeAtRestAgain) {
    ElapsedTimeField field;
    field.setText(QStringLiteral(" 0:01.500"));
    field.reset();
    EXPECT_EQ(field.text(), atRest);
}

TEST(ElapsedTimeFieldTest, SameTextDoesNotRepaint) {
    ElapsedTimeField field;
    PaintCounter painted(field);
    ASSERT_TRUE(showPainted(field, painted));

    EXPECT_TRUE(repaintsOn(painted, [&] { field.setText(QStringLiteral(" 0:00.100")); }));
    EXPECT_FALSE(repaintsOn(painted, [&] { field.setText(QStringLiteral(" 0:00.100")); }));
    EXPECT_TRUE(repaintsOn(painted, [&] { field.setText(QStringLiteral(" 0:00.200")); }));
}

struct TimeCase {
    const char* name;
    QString text;
};

class ElapsedTimeFieldWidthTest : public ::testing::TestWithParam<TimeCase> {};

// A text wider than the field would scroll: the cursor at its end would then lie less than the
// text's width from the cursor at its start.
TEST_P(ElapsedTimeFieldWidthTest, FixedWidthShowsTheWholeTime) {
    ElapsedTimeField field;
    EXPECT_EQ(field.minimumWidth(), field.maximumWidth());
    field.setText(GetParam().text);
    field.show();
    field.setCursorPosition(0);
    const int start = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    field.setCursorPosition(static_cast<int>(field.text().size()));
    // Both positions are taken at the centre of the cursor's rectangle, so the cursor's own width
    // cancels out in end - start.
    const int end = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_EQ(end - start, field.fontMetrics().horizontalAdvance(field.text()));
    EXPECT_GE(start, 0);
    EXPECT_LE(end, field.width());
}

INSTANTIATE_TEST_SUITE_P(Times, ElapsedTimeFieldWidthTest,
                         ::testing::Values(TimeCase{"AtRest", QStringLiteral(" 0:00:000")},
                                           TimeCase{"JustUnderAnHour", QStringLiteral(" 59:59.999")},
                                           TimeCase{"AnHour", QStringLiteral(" 1:00:00.000")},
                                           TimeCase{"AlmostTenHours", QStringLiteral(" 9:59:59.999")}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo
