#pragma once
// Helpers of the sound device tests: formats, buffers with known bytes, and a hidden window that
// logs every notice it receives, with the time and thread it arrived on.

#include "platform/events/message_loop.h"
#include "platform/sound/sound_device.h"
#include "scoped_environment.h"
#include "wait_until.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace cantrevo {

// A result prints as its text, so that a failing comparison says what went wrong.
inline void PrintTo(SoundResult result, std::ostream* out) {
    std::string text;
    if (soundOutGetErrorText(result, text) != SoundResult::Ok)
        text = "unknown result";
    *out << static_cast<uint32_t>(result) << " (" << text << ")";
}

} // namespace cantrevo

namespace cantrevo::test {

inline WaveFormatEx pcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    WaveFormatEx format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// A header with its own data, filled with bytes that tell buffers and positions apart.
struct Buffer {
    explicit Buffer(uint32_t bytes, uint8_t seed = 0) : data(bytes) {
        for (uint32_t i = 0; i < bytes; ++i)
            data[i] = static_cast<uint8_t>(seed * 31 + i * 7 + (i >> 8));
        header.lpData = data.data();
        header.dwBufferLength = bytes;
    }
    std::vector<uint8_t> data;
    WaveHdr header;
};

// With no ALSA device to be had, the automatic choice says why and plays to the null device.
inline void expectAutomaticChoiceFallsBackToTheNullDevice() {
    chooseSoundDevice("");
    EXPECT_NE(soundDeviceStatus().find("No sound card could be opened"), std::string::npos)
        << soundDeviceStatus();
    SoundOutCaps caps;
    ASSERT_EQ(soundOutGetDevCaps(SoundMapperId, caps), SoundResult::Ok);
    EXPECT_EQ(caps.productName, "Null sound device");
}

struct Notice {
    uint32_t message = 0;
    uint64_t handle = 0;
    WaveHdr* header = nullptr;
    Clock::time_point arrived;
    std::thread::id thread;
};

class NoticeLog {
public:
    NoticeLog()
        : window_([this](const WindowMessage& m) {
              notices.push_back({m.message, m.param1, reinterpret_cast<WaveHdr*>(m.param2), Clock::now(),
                                 std::this_thread::get_id()});
          }) {}

    SoundNotify notify() { return SoundNotify{&window_, {}}; }
    HiddenWindow& window() { return window_; }

    std::vector<WaveHdr*> doneHeaders() const {
        std::vector<WaveHdr*> done;
        for (const Notice& notice : notices) {
            if (notice.message == MM_WOM_DONE)
                done.push_back(notice.header);
        }
        return done;
    }

    std::size_t count(uint32_t message) const {
        std::size_t n = 0;
        for (const Notice& notice : notices)
            n += notice.message == message;
        return n;
    }

    bool waitFor(const std::function<bool()>& done, int limitMs = 3000) { return waitUntil(done, limitMs); }

    std::vector<Notice> notices;

private:
    HiddenWindow window_;
};

// A device opened by a test and the buffers written to it. The device is closed before the
// buffers are freed, since it may still hold them.
class TestDevice {
public:
    TestDevice() = default;
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;
    ~TestDevice() {
        if (handle) {
            EXPECT_EQ(soundOutClose(handle), SoundResult::Ok);
        }
    }

    SoundResult open(const WaveFormatEx& format, const SoundNotify& notify) {
        bytesPerFrame_ = format.nBlockAlign;
        return soundOutOpen(&handle, SoundMapperId, &format, notify, SoundOpenMode::Play);
    }

    void close() {
        ASSERT_EQ(soundOutClose(handle), SoundResult::Ok);
        handle = 0;
    }

    Buffer& buffer(uint32_t bytes) {
        owned.push_back(std::make_unique<Buffer>(bytes, static_cast<uint8_t>(owned.size() + 1)));
        return *owned.back();
    }

    std::vector<Buffer*> buffers(int count, uint32_t bytes) {
        std::vector<Buffer*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(&buffer(bytes));
        return made;
    }

    // Prepares the buffer unless it is prepared, and queues it.
    void write(Buffer& buffer) {
        if (!(buffer.header.dwFlags & WHDR_PREPARED)) {
            ASSERT_EQ(soundOutPrepareHeader(handle, &buffer.header), SoundResult::Ok);
        }
        ASSERT_EQ(soundOutWrite(handle, &buffer.header), SoundResult::Ok);
    }

    std::vector<Buffer*> write(int count, uint32_t bytes) {
        const auto made = buffers(count, bytes);
        for (Buffer* buffer : made)
            write(*buffer);
        return made;
    }

    uint64_t positionBytes() {
        SoundPosition position;
        EXPECT_EQ(soundOutGetPosition(handle, position), SoundResult::Ok);
        EXPECT_EQ(position.bytes, position.samples * bytesPerFrame_);
        return position.bytes;
    }

    // Every byte of every buffer, in the order they were made.
    std::vector<uint8_t> allBytes() const {
        std::vector<uint8_t> bytes;
        for (const auto& buffer : owned)
            bytes.insert(bytes.end(), buffer->data.begin(), buffer->data.end());
        return bytes;
    }

    SoundOutHandle handle = 0;
    std::vector<std::unique_ptr<Buffer>> owned;

private:
    uint32_t bytesPerFrame_ = 1;
};

// The ALSA configuration of one test, written into its folder. ALSA reads its configuration
// again whenever the path changes, also within one process.
class AlsaConfig {
public:
    explicit AlsaConfig(QString folder) : folder_(std::move(folder)) {}

    void use(const std::string& text) {
        const std::string path = (folder_ + QString("/alsa-%1.conf").arg(++written_)).toStdString();
        std::ofstream(path) << text;
        qputenv("ALSA_CONFIG_PATH", QByteArray::fromStdString(path));
    }

private:
    ScopedEnvironment path_{"ALSA_CONFIG_PATH", ""};
    QString folder_;
    int written_ = 0;
};

inline long msBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

} // namespace cantrevo::test
