/*
 * Wraps the standard clock and sleep, POSIX file queries and raw memory calls for the audio code.
 * The functions share no state, though some build on others: HasFreeDiskSpace asks GetDiskSpace,
 * and GlobalReallocMem goes through GlobalFreeMem and GlobalAllocMem. Failed file queries come
 * back as -1 or false, while a failed allocation throws.
 */
#include "audio/utils.h"

#include "platform/events/message_loop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>

namespace cantrevo {

int64_t QueryMicroseconds() {
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceOrigin).count();
}

void MMWait(int ms, bool processMessages) {
    if (ms <= 0)
        return;
    if (processMessages)
        waitProcessingEvents(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// stat follows symbolic links, so a link to a regular file gives the target's size; a folder or
// device gives -1.
int64_t GetFileSizeByName(const std::string& name) {
    struct stat status {};
    if (name.empty() || ::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    return status.st_size;
}

bool GetDiskSpace(const std::string& path, int64_t& freeBytes, int64_t& totalBytes) {
    // Set before anything can fail; a total of 1 still lets a caller divide by it.
    freeBytes = 0;
    totalBytes = 1;
    struct statvfs facts {};
    if (path.empty() || ::statvfs(path.c_str(), &facts) != 0)
        return false;
    // Widened before multiplying: 1,000,000 free blocks of 4096 bytes are 4,096,000,000, too many
    // for 32 bits.
    freeBytes = static_cast<int64_t>(facts.f_bavail) * static_cast<int64_t>(facts.f_frsize);
    totalBytes = static_cast<int64_t>(facts.f_blocks) * static_cast<int64_t>(facts.f_frsize);
    return true;
}

bool HasFreeDiskSpace(const std::string& path, int64_t bytes) {
    int64_t freeBytes = 0;
    int64_t totalBytes = 1;
    return GetDiskSpace(path, freeBytes, totalBytes) && freeBytes >= bytes;
}

std::string TimeToText(int ms, bool withMs) {
    constexpr int msPerHour = 3'600'000;
    constexpr int msPerMinute = 60'000;
    // 3,723,004 ms leaves 3004 ms after whole minutes, so 3 seconds and 4 ms: "1:02:03.004". The
    // leading field is not padded: 65,000 ms without milliseconds is "1:05".
    const int seconds = (ms % msPerMinute) / 1000;
    const int millis = ms % 1000;
    char text[48];
    if (ms >= msPerHour) {
        const int hours = ms / msPerHour;
        const int minutes = (ms % msPerHour) / msPerMinute;
        if (withMs)
            std::snprintf(text, sizeof text, "%d:%2.2d:%2.2d.%3.3d", hours, minutes, seconds, millis);
        else
            std::snprintf(text, sizeof text, "%d:%2.2d:%2.2d", hours, minutes, seconds);
    } else {
        const int minutes = ms / msPerMinute;
        if (withMs)
            std::snprintf(text, sizeof text, "%d:%2.2d.%3.3d", minutes, seconds, millis);
        else
            std::snprintf(text, sizeof text, "%d:%2.2d", minutes, seconds);
    }
    return text;
}

std::string TimeToTextMs(int ms) {
    return TimeToText(ms, true);
}

std::string SetTrailingSlash(const std::string& text, int mode) {
    if (text.empty())
        return text;
    const bool endsWithSlash = text.back() == '/';
    if (mode == 1)
        return endsWithSlash ? text : text + '/';
    // Only one slash goes: "a//" becomes "a/", and "/" becomes empty.
    return endsWithSlash ? text.substr(0, text.size() - 1) : text;
}

// make_unique zeroes the array, and gives a non-null pointer even for size 0.
MemoryBlock::MemoryBlock(std::size_t size) : bytes_(std::make_unique<uint8_t[]>(size)), size_(size) {}

MemoryBlock GlobalAllocMem(std::size_t size) {
    return MemoryBlock(size);
}

void GlobalReallocMem(MemoryBlock& block, std::size_t size) {
    // Old and new block never exist together; if the allocation throws, block stays null.
    GlobalFreeMem(block);
    block = GlobalAllocMem(size);
}

void GlobalFreeMem(MemoryBlock& block) {
    block = MemoryBlock();
}

std::size_t GlobalSizeOf(const MemoryBlock& block) {
    return block.size();
}

void FillBytes(void* dest, int32_t count, uint8_t value) {
    // A negative count would turn into a huge size_t.
    if (count > 0)
        std::memset(dest, value, static_cast<std::size_t>(count));
}

// Source comes first here, the reverse of memmove.
void MoveMem(const void* source, void* dest, int32_t count) {
    if (count > 0 && source != dest)
        std::memmove(dest, source, static_cast<std::size_t>(count));
}

} // namespace cantrevo
