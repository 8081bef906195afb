/*
 * Checks how observers attach to an observable and get its notices. An observer belongs to at most
 * one observable at a time, and both sides must forget the link when either is destroyed. Handlers
 * append a letter to a shared string, which makes the calling order, last added first, directly
 * comparable.
 */
#include "audio/observer.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cantrevo {
namespace {

class ThreeObservers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"}) {
            auto& observer = observers.emplace_back(std::make_unique<MMObserver>());
            // The raw pointer is captured because the vector may move its unique_ptr elements as
            // it grows, while the observer itself stays where it is.
            observer->OnNotify = [this, name, raw = observer.get()](MMObserver& sender, void* data) {
                EXPECT_EQ(&sender, raw);
                EXPECT_EQ(data, &payload);
                calls += name;
            };
            observable.AddObserver(observer.get());
        }
    }

    MMObserver& byName(char name) { return *observers[static_cast<std::size_t>(name - 'A')]; }

    int payload = 0;
    std::string calls;
    MMObservable observable;
    // Declared last and so destroyed first: the observers go while the observable they are
    // attached to still exists.
    std::vector<std::unique_ptr<MMObserver>> observers;
};

TEST_F(ThreeObservers, NotifyTellsTheLastAddedFirst) {
    observable.Notify(&payload);
    EXPECT_EQ(calls, "CBA");
}

TEST_F(ThreeObservers, AddingAgainMovesToTheEnd) {
    observable.AddObserver(&byName('B'));
    observable.Notify(&payload);
    // The attached order is now A, C, B, and notices run through it backwards.
    EXPECT_EQ(calls, "BCA");
    EXPECT_EQ(observable.Observers().size(), 3u);
}

TEST_F(ThreeObservers, AttachingElsewhereDetachesFirst) {
    MMObservable other;
    other.AddObserver(&byName('A'));
    EXPECT_EQ(byName('A').Observable(), &other);
    observable.Notify(&payload);
    EXPECT_EQ(calls, "CB");
    other.RemoveObserver(&byName('A'));
}

TEST_F(ThreeObservers, RemovingFromTheWrongObservableOrNothingDoesNothing) {
    MMObservable other;
    other.RemoveObserver(&byName('A'));
    other.AddObserver(nullptr);
    observable.RemoveObserver(nullptr);
    EXPECT_EQ(byName('A').Observable(), &observable);
    EXPECT_TRUE(other.Observers().empty());
    observable.Notify(&payload);
    EXPECT_EQ(calls, "CBA");
}

TEST_F(ThreeObservers, DestroyingAnObserverRemovesIt) {
    // Leaves an empty slot at index 1, so byName('B') must not be used after this.
    observers[1].reset();
    observable.Notify(&payload);
    EXPECT_EQ(calls, "CA");
}

TEST_F(ThreeObservers, AHandlerMayDetachObserversDuringANotice) {
    // Replaces the fixture's handler. C is told first and removes B, which is still waiting, and
    // itself; the running notice must skip B yet still reach A.
    byName('C').OnNotify = [this](MMObserver&, void*) {
        calls += "C";
        observable.RemoveObserver(&byName('B'));
        observable.RemoveObserver(&byName('C'));
    };
    observable.Notify(&payload);
    EXPECT_EQ(calls, "CA");
}

TEST(Observable, DestroyingTheObservableLeavesObserversDetachedAndAlive) {
    MMObserver first;
    MMObserver second;
    {
        // The inner scope ends the observable's life before the observers are examined.
        MMObservable observable;
        observable.AddObserver(&first);
        observable.AddObserver(&second);
        EXPECT_EQ(first.Observable(), &observable);
    }
    EXPECT_EQ(first.Observable(), nullptr);
    EXPECT_EQ(second.Observable(), nullptr);
}

TEST(Observer, UpdateWithoutHandlerDoesNothing) {
    MMObserver observer;
    observer.Update(nullptr);
    EXPECT_EQ(observer.Observable(), nullptr);
}

} // namespace
} // namespace cantrevo
