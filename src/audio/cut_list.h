#pragma once
// A growable list of wave segments kept in ascending order of start by its sorted insert: a wave's
// play list and its optional list of ranges to skip. Main thread only; no locking.

#include "audio/object.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace cantrevo {

// Samples Start .. Start + Length - 1; a segment of length 0 covers none.
struct MMCutSegment {
    int32_t Start = 0;
    int32_t StartBytes = 0;
    int32_t Length = 0;
    int32_t LengthBytes = 0;
    int32_t Reserved = 0;
};

// An index, count or capacity outside the list's bounds.
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// Add, Insert and Clear fire OnChanging before and OnChange after the change, but only outside an
// update bracket: a bracket announces itself once, OnChanging when it opens and OnChange when it
// closes. Writing Count or Capacity fires nothing.
class MMCutList : public MMObject {
public:
    static constexpr int32_t maxListSize = (1 << 27) - 1;

    MMCutList() = default;
    ~MMCutList() override = default;

    int32_t Count() const { return count_; }
    // Zero-filled segments are added when count grows.
    void setCount(int32_t count);
    int32_t Capacity() const { return capacity_; }
    void setCapacity(int32_t capacity);

    // Valid until the capacity changes.
    MMCutSegment* Items(int32_t index);
    const MMCutSegment* Items(int32_t index) const;

    int32_t Add(const MMCutSegment& segment);
    void Insert(int32_t index, const MMCutSegment& segment);
    // False, with nothing changed, when the segment's start lies inside a listed segment.
    bool InsertSorted(const MMCutSegment& segment);
    virtual void Clear();
    // nullptr empties the list; an object that is no cut list throws as MMObject::Assign does.
    virtual void AssignList(const MMObject* source);

    // -1 for an empty list, Count() at or beyond the last segment's start, else the first index
    // whose start is greater than sample.
    int32_t FindIndex(int32_t sample) const;
    // The segment holding sample, -1 when none does.
    int32_t IndexOfSegment(int32_t sample) const;
    bool IsFreePosition(int32_t sample) const { return IndexOfSegment(sample) == -1; }

    // Fires OnChanging outside an update bracket.
    virtual void Changing();

    // Fired before a change; one handler, may be unset.
    ChangeHandler OnChanging;

protected:
    // Throws EListError for the offending value.
    [[noreturn]] virtual void Error(int32_t value) const;
    virtual void Grow();
    void SetUpdating(bool updating) override;

private:
    std::unique_ptr<MMCutSegment[]> list_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

} // namespace cantrevo
