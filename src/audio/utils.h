#pragma once
// Small runtime helpers of the audio components: system flags, clock, waits, disk and file facts,
// time-to-text, zero-filled memory blocks and integer helpers. All run on the caller's thread;
// QueryMicroseconds is also safe from timer threads. MMWait with messages runs the event loop,
// so any queued command or notice may be handled inside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cantrevo {

// Which old system family this runs on; never any of them here, so every waiting loop keeps the
// event loop running.
constexpr bool IsWin95 = false;
constexpr bool IsWin98 = false;
constexpr bool IsWinNT4 = false;

// Microseconds from an arbitrary origin, monotonic.
int64_t QueryMicroseconds();

// Waits about ms milliseconds: handling events (returning early when the application closes down)
// or, without processMessages, sleeping. Nothing for ms <= 0.
void MMWait(int ms, bool processMessages);

// Size in bytes of the regular file of that name (relative names against the current folder),
// -1 when there is none.
int64_t GetFileSizeByName(const std::string& name);

// Free bytes (for unprivileged users) and total bytes of the file system holding path. On failure
// false with freeBytes 0 and totalBytes 1.
bool GetDiskSpace(const std::string& path, int64_t& freeBytes, int64_t& totalBytes);

// True when the file system holding path can be queried and has at least bytes free.
bool HasFreeDiskSpace(const std::string& path, int64_t bytes);

// "m:ss.mmm" or, from one hour on, "h:mm:ss.mmm"; without withMs the milliseconds are left out.
std::string TimeToText(int ms, bool withMs);
std::string TimeToTextMs(int ms);

// Mode 1 appends one "/" unless text ends with one; any other mode removes one trailing "/".
// An empty text stays empty.
std::string SetTrailingSlash(const std::string& text, int mode);

// A zero-filled block of bytes owned by its holder. A block from GlobalAllocMem is never null, also
// for size 0; a default-made or freed block is null.
class MemoryBlock {
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t size);

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool isNull() const { return !bytes_; }
    explicit operator bool() const { return !isNull(); }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

// Raises std::bad_alloc when no block can be had.
MemoryBlock GlobalAllocMem(std::size_t size);
// Frees the old block first; its contents are not kept.
void GlobalReallocMem(MemoryBlock& block, std::size_t size);
void GlobalFreeMem(MemoryBlock& block);
// 0 for a null block.
std::size_t GlobalSizeOf(const MemoryBlock& block);

constexpr int32_t IntMin(int32_t a, int32_t b) {
    return a < b ? a : b;
}
constexpr int32_t IntMax(int32_t a, int32_t b) {
    return a > b ? a : b;
}
// lo when v < lo, otherwise the smaller of v and hi (so with lo > hi every v >= lo gives hi).
constexpr int32_t IntClamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : IntMin(v, hi);
}
constexpr bool IntInRange(int32_t v, int32_t lo, int32_t hi) {
    return lo <= v && v <= hi;
}
// The bounds in either order.
constexpr bool IntInRangeAny(int32_t v, int32_t a, int32_t b) {
    return a > b ? IntInRange(v, b, a) : IntInRange(v, a, b);
}
// Nothing for count <= 0.
void FillBytes(void* dest, int32_t count, uint8_t value);
// Overlapping ranges are copied correctly; nothing for count <= 0.
void MoveMem(const void* source, void* dest, int32_t count);

} // namespace cantrevo
