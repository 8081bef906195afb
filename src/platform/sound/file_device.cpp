// The file device: plays in real time like the null device and writes every byte heard into a
// WAVE file, so that what was played can be compared byte for byte. The sizes in the file's
// header are written when the device closes.
#include "platform/sound/sound_device_p.h"

#include <cstdio>

namespace cantrevo {

namespace {

constexpr uint32_t headerBytes = 44;
// The RIFF size field counts everything behind its own 8 bytes, and the data chunk is padded to
// an even size.
constexpr uint64_t riffLimit = 0xFFFFFFFFu;

void putLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void putLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void putTag(uint8_t* at, const char* tag) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(tag[i]);
}

// A plain PCM WAVE header: RIFF, a 16-byte 'fmt ' chunk, and the head of the 'data' chunk.
void buildHeader(uint8_t* header, const WaveFormatEx& format, uint32_t dataBytes) {
    const uint32_t paddedData = dataBytes + (dataBytes & 1);
    putTag(header, "RIFF");
    putLe32(header + 4, headerBytes - 8 + paddedData);
    putTag(header + 8, "WAVE");
    putTag(header + 12, "fmt ");
    putLe32(header + 16, 16);
    putLe16(header + 20, format.wFormatTag);
    putLe16(header + 22, format.nChannels);
    putLe32(header + 24, format.nSamplesPerSec);
    putLe32(header + 28, format.nAvgBytesPerSec);
    putLe16(header + 32, format.nBlockAlign);
    putLe16(header + 34, format.wBitsPerSample);
    putTag(header + 36, "data");
    putLe32(header + 40, dataBytes);
}

class FileDevice : public PacedDevice {
public:
    FileDevice(const WaveFormatEx& format, SoundDeviceSetup setup, std::FILE* file)
        : PacedDevice(std::move(setup)), format_(format), file_(file),
          dataLimit_((riffLimit - headerBytes - 1) / bytesPerFrame_ * bytesPerFrame_) {}

    ~FileDevice() override {
        if (file_)
            std::fclose(file_);
    }

private:
    void heard(uint64_t from, uint64_t to) override {
        if (failed_)
            return;
        if (dataBytes_ + (to - from) > dataLimit_) {
            // The rest would not fit a WAVE file; what is there stays readable.
            fail();
            return;
        }
        visitQueued(from, to, [this](const uint8_t* data, std::size_t size) {
            if (!failed_ && std::fwrite(data, 1, size, file_) != size)
                fail();
        });
        if (!failed_)
            dataBytes_ += to - from;
    }

    SoundResult finishClose() override {
        bool ok = !failed_;
        const uint8_t pad = 0;
        if ((dataBytes_ & 1) && std::fwrite(&pad, 1, 1, file_) != 1)
            ok = false;
        uint8_t header[headerBytes];
        buildHeader(header, format_, static_cast<uint32_t>(dataBytes_));
        if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, headerBytes, file_) != headerBytes)
            ok = false;
        if (std::fclose(file_) != 0)
            ok = false;
        file_ = nullptr;
        return ok ? SoundResult::Ok : SoundResult::FileFailed;
    }

    void fail() {
        failed_ = true;
        failure_ = SoundResult::FileFailed;
    }

    const WaveFormatEx format_;
    std::FILE* file_;
    const uint64_t dataLimit_;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

} // namespace

std::shared_ptr<SoundOutDevice> openFileDevice(SoundDeviceSetup setup, const std::string& path,
                                               SoundResult& result) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        result = SoundResult::FileFailed;
        return nullptr;
    }
    uint8_t header[headerBytes];
    buildHeader(header, *setup.pcmFormat, 0);
    if (std::fwrite(header, 1, headerBytes, file) != headerBytes) {
        std::fclose(file);
        result = SoundResult::FileFailed;
        return nullptr;
    }
    result = SoundResult::Ok;
    return std::make_shared<FileDevice>(*setup.pcmFormat, std::move(setup), file);
}

} // namespace cantrevo
