/*
 * Drives a three-pane splitter with simulated mouse drags and checks where its handles stop and
 * when they report a move. Each test gets a fresh, already exposed splitter from the fixture, sets
 * limits or a callback on a handle, then compares the left position that dragTo returns or the
 * callback records.
 */
#include "splitter_drag.h"
#include "widgets/pane_splitter.h"

#include <gtest/gtest.h>
#include <vector>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace cantrevo {
namespace {

using test::dragTo;

// Three panes that may shrink to nothing, so that only the handles' limits stop a drag.
class PaneSplitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int pane = 0; pane < 3; ++pane) {
            auto* widget = new QWidget;
            widget->setMinimumSize(0, 0);
            splitter_.addWidget(widget);
        }
        splitter_.setHandleWidth(3);
        splitter_.resize(600, 200);
        // The sizes and two 3-pixel handles fill the width exactly (200 + 3 + 194 + 3 + 200 =
        // 600), so the handles start at 200 and 397.
        splitter_.setSizes({200, 194, 200});
        splitter_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter_));
    }

    PaneSplitterHandle& handle(int index) { return *splitter_.paneHandle(index); }

    PaneSplitter splitter_;
};

TEST_F(PaneSplitterTest, ADragStopsAtTheLimitsFromEitherEdge) {
    handle(1).setTopLeftLimit(50);
    handle(1).setBottomRightLimit(150);
    EXPECT_EQ(dragTo(handle(1), 10), 50);
    // The far side of the handle stays 150 pixels from the right edge: the second handle gives way.
    EXPECT_EQ(dragTo(handle(1), 590), 600 - 150 - 3);
}

TEST_F(PaneSplitterTest, AHandleWithoutRoomBetweenItsLimitsStaysWhereItIs) {
    // No position satisfies both limits: the left one asks for at least 400, the right one for at
    // most 600 - 400 - 3 = 197.
    handle(1).setTopLeftLimit(400);
    handle(1).setBottomRightLimit(400);
    EXPECT_EQ(dragTo(handle(1), 100), 200);
    EXPECT_EQ(dragTo(handle(1), 500), 200);
}

TEST_F(PaneSplitterTest, TellsWhenADragHasMovedTheHandleAndOnlyThen) {
    std::vector<int> moves;
    handle(2).OnPosChanged = [&](PaneSplitterHandle& sender) {
        EXPECT_EQ(&sender, &handle(2));
        moves.push_back(sender.Left());
    };
    dragTo(handle(2), 420);
    // The drag moves in four steps, so several reports may arrive; only the last must be 420.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), 420);
    const std::size_t afterDrag = moves.size();
    splitter_.resize(700, 200);
    // This puts the handle at 100 + 3 + 300 = 403, a real move made without a drag.
    splitter_.setSizes({100, 300, 294});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(moves.size(), afterDrag);
}

} // namespace
} // namespace cantrevo
