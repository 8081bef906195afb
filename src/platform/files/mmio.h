#pragma once
// Buffered file I/O over RIFF chunks: open or create a file, walk into and out of chunks, write chunk
// headers whose sizes are filled in when the chunk is left. One MmioFile belongs to one thread;
// the free functions are safe from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cantrevo {

using FourCC = uint32_t;

// The first character is the lowest byte, so the code stored in a file reads as the four characters.
constexpr FourCC MakeFourCC(char c1, char c2, char c3, char c4) {
    return static_cast<FourCC>(static_cast<uint8_t>(c1)) |
           static_cast<FourCC>(static_cast<uint8_t>(c2)) << 8 |
           static_cast<FourCC>(static_cast<uint8_t>(c3)) << 16 |
           static_cast<FourCC>(static_cast<uint8_t>(c4)) << 24;
}

// The little-endian 32-bit numbers of chunk headers and chunk data.
constexpr uint32_t readLE32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

constexpr void writeLE32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr FourCC fourccRIFF = MakeFourCC('R', 'I', 'F', 'F');
constexpr FourCC fourccLIST = MakeFourCC('L', 'I', 'S', 'T');

// The first four characters of text (spaces for missing ones), case unchanged.
FourCC mmioStringToFOURCC(std::string_view text);

// One chunk as found or created. dataOffset is the file offset just behind the 8-byte header; for
// "RIFF" and "LIST" chunks the 4-byte form type is the start of the data.
struct ChunkInfo {
    FourCC id = 0;
    uint32_t size = 0;
    FourCC formType = 0;
    uint64_t dataOffset = 0;
    bool beingWritten = false; // created here: its size is written when it is left
};

class MmioFile {
public:
    enum class Mode {
        read,  // an existing regular file, reading only (a pipe or a device is refused)
        create // created or truncated, reading and writing
    };
    static constexpr std::size_t defaultBufferBytes = 8192;

    // No file (nullptr) on failure; errno tells why.
    static std::unique_ptr<MmioFile> open(const std::string& name, Mode mode);
    // Closes without reporting; call close() to learn whether buffered writes reached the file.
    ~MmioFile();
    MmioFile(const MmioFile&) = delete;
    MmioFile& operator=(const MmioFile&) = delete;

    // Writes what is buffered and closes; 0 or the errno of the first failure.
    int close();

    // The bytes moved (fewer at the end of the file), -1 on error.
    int64_t read(void* dest, int64_t count);
    int64_t write(const void* source, int64_t count);
    // origin is SEEK_SET, SEEK_CUR or SEEK_END; the new position, -1 on failure. Positions beyond
    // the end are allowed (reading there gives nothing).
    int64_t seek(int64_t offset, int origin);
    int64_t position() const { return position_; }
    // Bytes in the file, including what is still buffered; -1 on failure.
    int64_t fileSize();

    // Sets the buffer size (0 reads and writes directly); 0 or an errno.
    int setBuffer(std::size_t bytes);
    bool createdForWriting() const { return mode_ == Mode::create; }

    // Reads the chunk header at the position (with the form type of "RIFF" and "LIST" chunks) and
    // stays at the start of the data behind it. With a parent it fails when no whole header is
    // left inside the parent's data. 0 or an errno.
    int descend(ChunkInfo& chunk, const ChunkInfo* parent);
    // Moves behind the chunk and its pad byte. A chunk being written first gets its true size
    // (position - data offset) in its header and a zero pad byte when that size is odd.
    int ascend(ChunkInfo& chunk);
    // Writes a header for chunk.id (with chunk.formType for "RIFF" and "LIST") at the position,
    // size chunk.size for now, and marks the chunk as being written.
    int createChunk(ChunkInfo& chunk);

private:
    MmioFile(int fd, Mode mode);
    int flushWrites();
    int64_t readDirect(uint8_t* dest, int64_t count);
    int64_t writeDirect(const uint8_t* source, int64_t count);

    int fd_;
    Mode mode_;
    int64_t position_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    // Buffered bytes cover [bufferStart_, bufferStart_ + bufferedBytes_); pending says they still
    // have to be written, otherwise they were read from the file.
    int64_t bufferStart_ = 0;
    std::size_t bufferedBytes_ = 0;
    bool pending_ = false;
};

bool mmioFileExists(const std::string& name);
bool mmioDeleteFile(const std::string& name);
// Renames after flushing the file to disk; 0 or the errno of the failure.
int mmioRename(const std::string& oldName, const std::string& newName);
// The absolute, lexically normal form of name against the current folder; nullopt when it cannot be
// made (empty name, no current folder).
std::optional<std::string> mmioQualifyName(const std::string& name);
// Creates name as a new empty file, failing when a file of that name exists; 0 or the errno.
int mmioCreateNew(const std::string& name);

} // namespace cantrevo
