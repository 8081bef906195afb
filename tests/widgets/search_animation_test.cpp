/*
 * Runs a timed animation on the real event loop, waiting for a wanted frame to come up, and judges
 * it by its frame number, running state, paint count and rendered image.
 */
#include "paint_probe.h"
#include "widgets/search_animation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

namespace cantrevo {
namespace {

TEST(SearchAnimation, IsStillUntilPlayedAndKeepsItsFrameWhenStopped) {
    SearchAnimation animation;
    EXPECT_FALSE(animation.active());
    EXPECT_EQ(animation.frame(), 0);
    animation.play();
    EXPECT_TRUE(animation.active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation.frame() == 2; }));
    animation.stop();
    EXPECT_FALSE(animation.active());
    const int stoppedAt = animation.frame();
    // Three frame periods give a timer that was still running ample time to move the frame on.
    QTest::qWait(3 * SearchAnimation::frameMs);
    EXPECT_EQ(animation.frame(), stoppedAt);
}

TEST(SearchAnimation, GoesRoundItsEightFramesAndRepaintsForEach) {
    SearchAnimation animation;
    PaintCounter painted(animation);
    ASSERT_TRUE(showPainted(animation, painted));
    animation.play();
    const int before = painted.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation.frame() == SearchAnimation::frameCount - 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation.frame() == 0; }, 5000));
    settle();
    // Going from frame 0 to the last and back to 0 takes as many steps as there are frames, and
    // settle has delivered the final paint before the count is read.
    EXPECT_GE(painted.count() - before, SearchAnimation::frameCount);
}

TEST(SearchAnimation, EachFrameLooksDifferent) {
    SearchAnimation animation;
    animation.resize(animation.sizeHint());
    const QImage first = renderAt(animation, 1);
    animation.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation.frame() == 1; }));
    animation.stop();
    EXPECT_NE(renderAt(animation, 1), first);
}

} // namespace
} // namespace cantrevo
