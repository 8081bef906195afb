/*
 * Keeps the segments in one owned array, of whose capacity_ slots the first count_ are in use.
 * Add, Insert and Clear announce the change, alter the array and then report it, and the update
 * counter inherited from MMObject mutes these notices inside a bracket. FindIndex is a binary
 * search by Start on which IndexOfSegment and InsertSorted rest. They need ascending starts, which
 * Add and Insert themselves do not check.
 */
#include "audio/cut_list.h"

#include <algorithm>
#include <string>

namespace cantrevo {

void MMCutList::Error(int32_t value) const {
    throw EListError("List index out of bounds (" + std::to_string(value) + ")");
}

void MMCutList::Changing() {
    if (updateCount() == 0 && OnChanging)
        OnChanging(*this);
}

void MMCutList::SetUpdating(bool updating) {
    // BeginUpdate calls this before it raises the counter and EndUpdate after it has lowered it to
    // 0, so both notices pass the zero test.
    if (updating)
        Changing();
    else
        Changed();
}

void MMCutList::Grow() {
    int32_t delta = 16;
    // An empty list grows to 4, 8, 16, 32 and then by 16 each time.
    if (capacity_ <= 4)
        delta = 4;
    else if (capacity_ <= 8)
        delta = 8;
    setCapacity(capacity_ + delta);
}

void MMCutList::setCapacity(int32_t capacity) {
    // A capacity below the count is refused rather than cutting off segments.
    if (capacity < count_ || capacity > maxListSize)
        Error(capacity);
    if (capacity == capacity_)
        return;
    std::unique_ptr<MMCutSegment[]> storage;
    if (capacity > 0) {
        // The new array is filled before list_ is replaced, so a failed allocation leaves the list
        // as it was.
        storage = std::make_unique<MMCutSegment[]>(static_cast<std::size_t>(capacity));
        std::copy_n(list_.get(), count_, storage.get());
    }
    list_ = std::move(storage);
    capacity_ = capacity;
}

void MMCutList::setCount(int32_t count) {
    if (count < 0 || count > maxListSize)
        Error(count);
    if (count > capacity_)
        setCapacity(count);
    // Slots past the count may still hold segments from before a shrink, so they are reset here.
    if (count > count_)
        std::fill(list_.get() + count_, list_.get() + count, MMCutSegment{});
    count_ = count;
}

MMCutSegment* MMCutList::Items(int32_t index) {
    if (index < 0 || index >= count_)
        Error(index);
    return &list_[static_cast<std::size_t>(index)];
}

const MMCutSegment* MMCutList::Items(int32_t index) const {
    if (index < 0 || index >= count_)
        Error(index);
    return &list_[static_cast<std::size_t>(index)];
}

int32_t MMCutList::Add(const MMCutSegment& segment) {
    // Room is made before the change is announced, so a failing allocation announces nothing.
    if (count_ == capacity_)
        Grow();
    Changing();
    const int32_t index = count_;
    list_[static_cast<std::size_t>(index)] = segment;
    ++count_;
    Changed();
    return index;
}

void MMCutList::Insert(int32_t index, const MMCutSegment& segment) {
    if (index < 0 || index > count_)
        Error(index);
    if (count_ == capacity_)
        Grow();
    Changing();
    // Copying from the back keeps entries from being overwritten: inserting at 1 of 3 moves entry
    // 2 to 3, then 1 to 2.
    std::copy_backward(list_.get() + index, list_.get() + count_, list_.get() + count_ + 1);
    list_[static_cast<std::size_t>(index)] = segment;
    ++count_;
    Changed();
}

bool MMCutList::InsertSorted(const MMCutSegment& segment) {
    if (!IsFreePosition(segment.Start))
        return false;
    const int32_t index = FindIndex(segment.Start);
    // FindIndex gives -1 for an empty list and count_ at or after the last start; both mean
    // appending.
    if (index < 0 || index >= count_)
        Add(segment);
    else
        Insert(index, segment);
    return true;
}

void MMCutList::Clear() {
    Changing();
    // The count must drop first, since setCapacity throws for a capacity below it.
    count_ = 0;
    setCapacity(0);
    Changed();
}

void MMCutList::AssignList(const MMObject* source) {
    const auto* sourceList = dynamic_cast<const MMCutList*>(source);
    // The cast also yields nullptr for a null source, so this test singles out a wrong type.
    if (source && !sourceList) {
        MMObject::Assign(*source);
        return;
    }
    if (sourceList == this)
        return;
    BeginUpdate();
    try {
        Clear();
        if (sourceList) {
            for (int32_t i = 0; i < sourceList->Count(); ++i)
                Add(*sourceList->Items(i));
        }
    } catch (...) {
        // Closes the bracket on failure too; otherwise the counter would stay raised and mute
        // later notices.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int32_t MMCutList::FindIndex(int32_t sample) const {
    if (count_ == 0)
        return -1;
    // Past this test the last start is greater than sample, so the search has an answer. With
    // starts 0, 100, 200 and sample 150, middle 1 moves low to 2 and 2 is returned.
    if (sample >= list_[static_cast<std::size_t>(count_ - 1)].Start)
        return count_;
    int32_t low = 0;
    int32_t high = count_ - 1;
    int32_t middle = high / 2;
    while (high > low) {
        if (list_[static_cast<std::size_t>(middle)].Start <= sample)
            low = middle + 1;
        else
            high = middle;
        middle = (low + high) / 2;
    }
    return middle;
}

int32_t MMCutList::IndexOfSegment(int32_t sample) const {
    const int32_t index = FindIndex(sample);
    // Index 0 means sample lies before the first segment.
    if (index <= 0 || index > count_)
        return -1;
    const MMCutSegment& candidate = list_[static_cast<std::size_t>(index - 1)];
    // Start 100 and Length 50 end at 149; Length 0 ends at 99, before its start, and matches
    // nothing. 64 bits keep the sum from overflowing.
    const int64_t lastSample = static_cast<int64_t>(candidate.Start) + candidate.Length - 1;
    return candidate.Start <= sample && sample <= lastSample ? index - 1 : -1;
}

} // namespace cantrevo
