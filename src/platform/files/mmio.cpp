/*
 * Moves file bytes through one buffer that holds either read-ahead or bytes waiting to be written,
 * and builds chunk reading and writing on top of it. The position lives in the object and is
 * handed to pread and pwrite, so the descriptor's own offset plays no part. Reading, asking for
 * the size, changing the buffer and closing flush waiting bytes first. A chunk is written as
 * createChunk, data, ascend, with nested chunks left innermost first. The functions at the end
 * work on names alone.
 */
#include "platform/files/mmio.h"

#include "platform/files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cantrevo {

namespace {

constexpr int64_t chunkHeaderBytes = 8;

bool hasFormType(FourCC id) {
    return id == fourccRIFF || id == fourccLIST;
}

// An absolute name without doubled slashes and without "." or ".." parts is its own normal form.
bool isNormalAbsolute(std::string_view name) {
    // An empty name stops here, before front() could be called on it.
    if (name.empty() || name.front() != '/')
        return false;
    std::size_t start = 1;
    while (start < name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        // "/a//b" gives an empty part between the slashes and is refused. A trailing slash, as in
        // "/a/", ends the loop without such a part and is accepted.
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

FourCC mmioStringToFOURCC(std::string_view text) {
    char code[4] = {' ', ' ', ' ', ' '};
    // Stops at a NUL as well as at the end of text, so "abc" becomes 'a', 'b', 'c', ' '.
    for (std::size_t i = 0; i < 4 && i < text.size() && text[i] != '\0'; ++i)
        code[i] = text[i];
    return MakeFourCC(code[0], code[1], code[2], code[3]);
}

std::unique_ptr<MmioFile> MmioFile::open(const std::string& name, Mode mode) {
    if (name.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // A wave file is read only from a regular file: a pipe under its name would hold the caller
    // until a writer appeared, and a device would be read without end.
    FileDescriptor file =
        mode == Mode::read
            ? openRegularFile(name.c_str())
            : FileDescriptor(::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid())
        return nullptr;
    // The constructor is private, which puts it out of reach of std::make_unique.
    return std::unique_ptr<MmioFile>(new MmioFile(file.release(), mode));
}

MmioFile::MmioFile(int fd, Mode mode)
    : fd_(fd), mode_(mode), buffer_(std::make_unique_for_overwrite<uint8_t[]>(defaultBufferBytes)),
      capacity_(defaultBufferBytes) {}

MmioFile::~MmioFile() {
    if (fd_ >= 0)
        close();
}

int MmioFile::close() {
    // A second close is answered here and leaves the descriptor number alone, which the system may
    // have given to another file by then.
    if (fd_ < 0)
        return EBADF;
    // The descriptor is closed even when the flush fails, and the flush error, being the earlier
    // one, wins.
    const int flushError = flushWrites();
    const int closeError = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return flushError != 0 ? flushError : closeError;
}

// Reads at position_ without moving it; the caller advances it by the count returned. Short reads
// are continued until count bytes or the end of the file, and an error after some bytes yields
// those bytes instead of -1.
int64_t MmioFile::readDirect(uint8_t* dest, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, dest + done, static_cast<std::size_t>(count - done), position_ + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

// The counterpart of readDirect: position_ stays put here too, and a partial count is returned
// when a later pwrite fails.
int64_t MmioFile::writeDirect(const uint8_t* source, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t put =
            ::pwrite(fd_, source + done, static_cast<std::size_t>(count - done), position_ + done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return done > 0 ? done : -1;
        done += put;
    }
    return done;
}

// Writes go to bufferStart_, not position_, because a seek may have moved the position since the
// bytes were buffered. On success the buffer is left empty.
int MmioFile::flushWrites() {
    if (!pending_)
        return 0;
    pending_ = false;
    std::size_t done = 0;
    while (done < bufferedBytes_) {
        const ssize_t put = ::pwrite(fd_, buffer_.get() + done, bufferedBytes_ - done,
                                     bufferStart_ + static_cast<int64_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            bufferedBytes_ = 0;
            return put < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(put);
    }
    bufferedBytes_ = 0;
    return 0;
}

int64_t MmioFile::read(void* dest, int64_t count) {
    if (fd_ < 0 || count < 0)
        return -1;
    if (flushWrites() != 0)
        return -1;
    auto* out = static_cast<uint8_t*>(dest);
    int64_t done = 0;
    const int64_t bufferEnd = bufferStart_ + static_cast<int64_t>(bufferedBytes_);
    // Serves what the buffer already covers. With bytes 0 to 8191 buffered and the position at
    // 8190, a read of 4 takes 2 here and the other 2 from the refill below.
    if (position_ >= bufferStart_ && position_ < bufferEnd) {
        const int64_t take = std::min(count, bufferEnd - position_);
        std::memcpy(out, buffer_.get() + (position_ - bufferStart_), static_cast<std::size_t>(take));
        position_ += take;
        done = take;
    }
    if (done == count)
        return done;
    // A request as large as the buffer bypasses it, so block reading copies the bytes only once.
    if (static_cast<uint64_t>(count) >= capacity_) {
        const int64_t got = readDirect(out + done, count - done);
        if (got < 0)
            return done > 0 ? done : -1;
        position_ += got;
        return done + got;
    }
    // The buffer is marked empty before it is overwritten, so a failed refill cannot leave old
    // bytes passing for those at the new offset.
    bufferedBytes_ = 0;
    bufferStart_ = position_;
    const int64_t filled = readDirect(buffer_.get(), static_cast<int64_t>(capacity_));
    if (filled < 0)
        return done > 0 ? done : -1;
    bufferedBytes_ = static_cast<std::size_t>(filled);
    const int64_t take = std::min(count - done, filled);
    std::memcpy(out + done, buffer_.get(), static_cast<std::size_t>(take));
    position_ += take;
    return done + take;
}

int64_t MmioFile::write(const void* source, int64_t count) {
    if (fd_ < 0 || count < 0)
        return -1;
    const auto* in = static_cast<const uint8_t*>(source);
    if (!pending_)
        bufferedBytes_ = 0; // read-ahead bytes would go stale
    // Only a write that continues exactly where the buffered bytes end can join them, since the
    // buffer describes one unbroken range.
    const bool appends = pending_ && position_ == bufferStart_ + static_cast<int64_t>(bufferedBytes_);
    // With a capacity of 8192 and 8190 bytes waiting, 2 more fill the buffer and stay in it, while
    // 3 more flush it first.
    if (pending_ && (!appends || bufferedBytes_ + static_cast<uint64_t>(count) > capacity_)) {
        if (flushWrites() != 0)
            return -1;
    }
    // Bytes that waited in the buffer have been flushed by now, so a direct write cannot be
    // overtaken by older data. A capacity of 0 sends every write this way.
    if (static_cast<uint64_t>(count) >= capacity_) {
        const int64_t put = writeDirect(in, count);
        if (put > 0)
            position_ += put;
        return put;
    }
    if (!pending_) {
        bufferStart_ = position_;
        bufferedBytes_ = 0;
        pending_ = true;
    }
    std::memcpy(buffer_.get() + bufferedBytes_, in, static_cast<std::size_t>(count));
    bufferedBytes_ += static_cast<std::size_t>(count);
    position_ += count;
    return count;
}

int64_t MmioFile::seek(int64_t offset, int origin) {
    if (fd_ < 0)
        return -1;
    int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = position_;
    } else if (origin == SEEK_END) {
        base = fileSize();
        if (base < 0)
            return -1;
    } else if (origin != SEEK_SET) {
        return -1;
    }
    // The first test keeps the sum from overflowing, the second refuses a position before the
    // start of the file. position_ is unchanged on failure.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    position_ = base + offset;
    return position_;
}

int64_t MmioFile::fileSize() {
    if (fd_ < 0 || flushWrites() != 0)
        return -1;
    // fstat sees only what has reached the file, hence the flush above.
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return -1;
    return status.st_size;
}

int MmioFile::setBuffer(std::size_t bytes) {
    if (fd_ < 0)
        return EBADF;
    if (const int error = flushWrites(); error != 0)
        return error;
    if (bytes == capacity_)
        return 0;
    try {
        buffer_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    } catch (const std::bad_alloc&) {
        // Without memory for the new buffer the file stays usable: capacity 0 makes later reads
        // and writes direct.
        buffer_.reset();
        capacity_ = 0;
        bufferedBytes_ = 0;
        return ENOMEM;
    }
    capacity_ = bytes;
    bufferedBytes_ = 0;
    return 0;
}

int MmioFile::descend(ChunkInfo& chunk, const ChunkInfo* parent) {
    const int64_t headerOffset = position_;
    if (parent) {
        // Computed in 64 bits, so a large size in the parent's header cannot wrap around. A parent
        // with data at 12 and size 20 ends at 32, and a header at 24 just fits.
        const uint64_t parentEnd = parent->dataOffset + parent->size;
        if (static_cast<uint64_t>(headerOffset) + chunkHeaderBytes > parentEnd)
            return EINVAL;
    }
    uint8_t header[12];
    if (read(header, chunkHeaderBytes) != chunkHeaderBytes)
        return EIO;
    ChunkInfo found;
    found.id = readLE32(header);
    found.size = readLE32(header + 4);
    found.dataOffset = static_cast<uint64_t>(headerOffset) + chunkHeaderBytes;
    if (hasFormType(found.id)) {
        if (read(header + 8, 4) != 4)
            return EIO;
        found.formType = readLE32(header + 8);
    }
    // The caller's chunk is assigned only after the whole header was read, so a failure leaves it
    // as it was.
    chunk = found;
    return 0;
}

int MmioFile::ascend(ChunkInfo& chunk) {
    if (chunk.beingWritten) {
        if (position_ < static_cast<int64_t>(chunk.dataOffset))
            return EINVAL;
        // With data at 20 and the position at 25 the size is 5: a pad byte goes to 25, the size to
        // offset 16, and the final seek lands on 26. The pad byte is not counted in the size.
        const auto size = static_cast<uint64_t>(position_) - chunk.dataOffset;
        if (size > UINT32_MAX)
            return EFBIG;
        if (size % 2 != 0) {
            const uint8_t pad = 0;
            if (write(&pad, 1) != 1)
                return EIO;
        }
        uint8_t sizeField[4];
        writeLE32(sizeField, static_cast<uint32_t>(size));
        // The size field is the last 4 bytes of the 8-byte header, directly before the data.
        if (seek(static_cast<int64_t>(chunk.dataOffset) - 4, SEEK_SET) < 0 || write(sizeField, 4) != 4)
            return EIO;
        chunk.size = static_cast<uint32_t>(size);
        chunk.beingWritten = false;
    }
    const uint64_t end = chunk.dataOffset + chunk.size + (chunk.size % 2);
    if (end > static_cast<uint64_t>(INT64_MAX) || seek(static_cast<int64_t>(end), SEEK_SET) < 0)
        return EINVAL;
    return 0;
}

int MmioFile::createChunk(ChunkInfo& chunk) {
    uint8_t header[12];
    writeLE32(header, chunk.id);
    writeLE32(header + 4, chunk.size);
    const int64_t headerBytes = hasFormType(chunk.id) ? 12 : chunkHeaderBytes;
    if (hasFormType(chunk.id))
        writeLE32(header + 8, chunk.formType);
    const int64_t headerOffset = position_;
    if (write(header, headerBytes) != headerBytes)
        return EIO;
    // Stays 8 bytes behind the header's start even when 12 were written, so the form type counts
    // towards the size: a "LIST" left at once gets size 4.
    chunk.dataOffset = static_cast<uint64_t>(headerOffset) + chunkHeaderBytes;
    chunk.beingWritten = true;
    return 0;
}

bool mmioFileExists(const std::string& name) {
    struct stat status {};
    // stat follows symbolic links, so a dangling link does not exist here. A pipe or device does,
    // although opening it for reading is refused.
    return !name.empty() && ::stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool mmioDeleteFile(const std::string& name) {
    return !name.empty() && ::unlink(name.c_str()) == 0;
}

int mmioRename(const std::string& oldName, const std::string& newName) {
    // The file's data reaches the disk before it takes the new name, so a crash right after a rename
    // over an existing file cannot leave that name holding an incomplete file.
    const int fd = ::open(oldName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int syncError = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (syncError != 0)
        return syncError;
    // rename replaces an existing newName in one step.
    return std::rename(oldName.c_str(), newName.c_str()) == 0 ? 0 : errno;
}

std::optional<std::string> mmioQualifyName(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // The usual case, a full path from a list, needs no path arithmetic.
    if (isNormalAbsolute(name))
        return name;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error);
    if (error)
        return std::nullopt;
    return absolute.lexically_normal().string();
}

int mmioCreateNew(const std::string& name) {
    // O_EXCL makes the check and the creation one step, so two callers cannot both create the same
    // name.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace cantrevo
