/*
 * Covers the message table and the base classes for objects and components. Objects gather change
 * notices inside nested update brackets and send one when the outermost closes; a recording
 * subclass makes the bracket transitions visible. Components pass their designing flag down
 * through the components they own.
 */
#include "audio/object.h"

#include <gtest/gtest.h>
#include <vector>

namespace cantrevo {
namespace {

TEST(Messages, TextsKeepTheirNumbersAndSpelling) {
    EXPECT_EQ(MMLoadStr(133), "Invalid wave file...");
    // The doubled apostrophe is part of the stored text, unlike the single one in message 131.
    EXPECT_EQ(MMLoadStr(70), "The actual device can''t play this format");
    EXPECT_EQ(MMLoadStr(6), "Unknown");
    EXPECT_EQ(MMLoadStr(163), "Unable to close device");
    EXPECT_EQ(MMLoadStr(131), "Can't write to MemoryWave");
}

TEST(Messages, NumbersWithoutEntryGiveEmptyText) {
    EXPECT_EQ(MMLoadStr(0), "");
    EXPECT_EQ(MMLoadStr(7), "");
    EXPECT_EQ(MMLoadStr(1000), "");
    EXPECT_EQ(MMLoadStr(-1), "");
}

TEST(Messages, NumberIsTakenAsUnsigned16Bit) {
    // Only the low 16 bits select the text: 65669 - 65536 = 133.
    EXPECT_EQ(MMLoadStr(65536 + 133), "Invalid wave file...");
}

class RecordingObject : public MMObject {
public:
    std::vector<bool> updatingCalls;

protected:
    void SetUpdating(bool updating) override {
        // Records the call, then passes it on so that the base class behaviour still runs.
        updatingCalls.push_back(updating);
        MMObject::SetUpdating(updating);
    }
};

TEST(Object, ChangedFiresOnChangeWithTheObjectAsSender) {
    RecordingObject object;
    // No handler is set yet, so this call must simply do nothing; only the second one reaches
    // senders.
    object.Changed();
    std::vector<MMObject*> senders;
    object.OnChange = [&](MMObject& sender) { senders.push_back(&sender); };
    object.Changed();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &object);
}

TEST(Object, NestedBracketsFireOnceWhenTheOutermostCloses) {
    RecordingObject object;
    int notices = 0;
    object.OnChange = [&](MMObject&) { ++notices; };
    object.BeginUpdate();
    object.BeginUpdate();
    EXPECT_EQ(object.updateCount(), 2);
    // Changes inside the bracket are held back, whether at depth 2 or, after one EndUpdate, at
    // depth 1.
    object.Changed();
    object.EndUpdate();
    EXPECT_EQ(notices, 0);
    object.Changed();
    EXPECT_EQ(notices, 0);
    object.EndUpdate();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(object.updateCount(), 0);
    // SetUpdating runs for the outermost begin and end only; the inner pair just moves the count.
    EXPECT_EQ(object.updatingCalls, (std::vector<bool>{true, false}));
}

TEST(Object, BracketWithoutChangeStillNotifiesOnce) {
    RecordingObject object;
    int notices = 0;
    object.OnChange = [&](MMObject&) { ++notices; };
    object.BeginUpdate();
    object.EndUpdate();
    EXPECT_EQ(notices, 1);
}

TEST(Object, UnmatchedEndUpdateDoesNotSilenceLaterNotices) {
    RecordingObject object;
    int notices = 0;
    object.OnChange = [&](MMObject&) { ++notices; };
    object.EndUpdate();
    // The count stays at zero instead of going negative, which would unbalance later brackets.
    EXPECT_EQ(object.updateCount(), 0);
    EXPECT_TRUE(object.updatingCalls.empty());
    object.Changed();
    EXPECT_EQ(notices, 1);
}

TEST(Object, BaseAssignRefuses) {
    RecordingObject target;
    RecordingObject source;
    // The base class cannot copy itself from another object, so Assign raises.
    EXPECT_THROW(target.Assign(source), std::invalid_argument);
}

TEST(Component, ChangeDesigningReachesEveryOwnedComponent) {
    MMComponent owner;
    auto* child = new MMNonVisualComponent(&owner);
    auto* grandChild = new MMComponent(child);
    // A plain QObject between two components. The flag travels from component to component and
    // stops here, so underPlain keeps its old state.
    auto* plain = new QObject(&owner);
    auto* underPlain = new MMComponent(plain);
    EXPECT_FALSE(owner.designing());
    owner.ChangeDesigning(true);
    EXPECT_TRUE(owner.designing());
    EXPECT_TRUE(child->designing());
    EXPECT_TRUE(grandChild->designing());
    EXPECT_FALSE(underPlain->designing());
    owner.ChangeDesigning(false);
    EXPECT_FALSE(child->designing());
    EXPECT_FALSE(grandChild->designing());
}

// Ties each constant to its text, so renumbering a constant or moving a table entry fails here.
TEST(MessageNames, NameTheTextsTheComponentsShow) {
    EXPECT_EQ(MMLoadStr(msgChangeWhileOpen), "Change to property while device was open");
    EXPECT_EQ(MMLoadStr(msgInvalidDeviceId), "Invalid DeviceID");
    EXPECT_EQ(MMLoadStr(msgInvalidWaveFormat), "Invalid WaveFormat");
    EXPECT_EQ(MMLoadStr(msgCantPlayFormat), "The actual device can''t play this format");
    EXPECT_EQ(MMLoadStr(msgUnknownError), "Specified error number is out of range (unknown error)");
    EXPECT_EQ(MMLoadStr(msgUnableToCreate), "Unable to create wave file");
    EXPECT_EQ(MMLoadStr(msgNotValidForConversion), "This wave file is not valid for conversion");
    EXPECT_EQ(MMLoadStr(msgNoDevice), "No wave audio playing device found");
    EXPECT_EQ(MMLoadStr(msgUnableToCloseDevice), "Unable to close device");
}

} // namespace
} // namespace cantrevo
