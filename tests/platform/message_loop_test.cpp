/*
 * Checks how long the two event loop helpers block and which events they handle meanwhile. Each
 * test queues calls or timers on the application object, runs a helper and counts what was
 * handled, so a QCoreApplication must exist.
 */
#include "platform/events/message_loop.h"

#include <chrono>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

namespace cantrevo {
namespace {

using Clock = std::chrono::steady_clock;

long elapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(WaitProcessingEvents, HandlesPostedEventsAndWaitsTheWholeTime) {
    int handled = 0;
    QTimer::singleShot(10, [&] { ++handled; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);

    const auto start = Clock::now();
    waitProcessingEvents(60);
    const long waited = elapsedMs(start);

    EXPECT_EQ(handled, 2);
    // elapsedMs cuts off fractions, so one millisecond of slack is allowed.
    EXPECT_GE(waited, 59);
    EXPECT_LT(waited, 400);
}

TEST(WaitProcessingEvents, ReturnsAtOnceForNoTime) {
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    waitProcessingEvents(0);
    waitProcessingEvents(-5);
    EXPECT_EQ(handled, 0);
    // Shows that the call was still queued, not lost.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

TEST(ProcessPendingEvents, HandlesWhatIsWaitingWithoutWaiting) {
    int handled = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++handled; }, Qt::QueuedConnection);
    // Due well after the 150 ms limit below, so waiting for it would fail the test.
    QTimer::singleShot(200, [&] { ++handled; });

    const auto start = Clock::now();
    processPendingEvents();
    EXPECT_EQ(handled, 1);
    EXPECT_LT(elapsedMs(start), 150);
    waitProcessingEvents(250);
    EXPECT_EQ(handled, 2);
}

} // namespace
} // namespace cantrevo
