#pragma once
// The sound output devices: count, capabilities, open (or format query), buffer headers, write,
// pause, restart, reset, position, close, error texts, and the open, done and close notices.
// Every call is safe from any thread, except that reset and close must not be made inside a
// notice callback; a queued header belongs to the device until its done notice.

#include "platform/events/hidden_window.h"
#include "platform/wave_format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cantrevo {

// Device numbers: 0 .. soundOutGetNumDevs() - 1, or SoundMapperId (-1, as the audio layer's
// MapperId) for the default device, which alone plays formats other than PCM, through a converter.
constexpr int32_t SoundMapperId = -1;

enum class SoundResult : uint32_t {
    Ok = 0,
    Failed,
    BadDeviceId,
    InUse,
    InvalidHandle,
    NoDevice,
    NoMemory,
    InvalidParam,
    BadFormat,
    StillPlaying,
    Unprepared,
    DeviceFailed,
    FileFailed,
    InsideNotice,
};

// Flags of a buffer header. The device sets WHDR_DONE when it hands a buffer back; the writer sets
// WHDR_ENDOFDATA on the buffer that ends its data, so that a converter gives out all it holds.
constexpr uint32_t WHDR_DONE = 0x01;
constexpr uint32_t WHDR_PREPARED = 0x02;
constexpr uint32_t WHDR_INQUEUE = 0x10;
constexpr uint32_t WHDR_ENDOFDATA = 0x20;

// A buffer of sample data to play. lpNext and reserved belong to the device while it is queued.
struct WaveHdr {
    uint8_t* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    std::atomic<uint32_t> dwFlags = 0;
    uint32_t dwLoops = 0;
    WaveHdr* lpNext = nullptr;
    uint64_t reserved = 0;
};

// Supported PCM formats, one bit per rate band (about 11025, 22050, 44100 Hz), mode and bits.
constexpr uint32_t WAVE_FORMAT_1M08 = 0x0001;
constexpr uint32_t WAVE_FORMAT_1S08 = 0x0002;
constexpr uint32_t WAVE_FORMAT_1M16 = 0x0004;
constexpr uint32_t WAVE_FORMAT_1S16 = 0x0008;
constexpr uint32_t WAVE_FORMAT_2M08 = 0x0010;
constexpr uint32_t WAVE_FORMAT_2S08 = 0x0020;
constexpr uint32_t WAVE_FORMAT_2M16 = 0x0040;
constexpr uint32_t WAVE_FORMAT_2S16 = 0x0080;
constexpr uint32_t WAVE_FORMAT_4M08 = 0x0100;
constexpr uint32_t WAVE_FORMAT_4S08 = 0x0200;
constexpr uint32_t WAVE_FORMAT_4M16 = 0x0400;
constexpr uint32_t WAVE_FORMAT_4S16 = 0x0800;

struct SoundOutCaps {
    std::string productName;
    uint32_t dwFormats = 0;
    uint16_t wChannels = 0;
};

// Notices, each with the device handle as param1; MM_WOM_DONE carries the WaveHdr* as param2.
constexpr uint32_t MM_WOM_OPEN = 0x3BB;
constexpr uint32_t MM_WOM_CLOSE = 0x3BC;
constexpr uint32_t MM_WOM_DONE = 0x3BD;

// Where notices go: posted to a hidden window (delivered on its thread), or a callback run on the
// device's thread (on the calling thread for the buffers that reset hands back). The callback may
// write buffers but must not reset or close. With neither, notices are dropped.
struct SoundNotify {
    HiddenWindow* window = nullptr;
    std::function<void(const WindowMessage&)> callback;
};

// A device handle: never 0 for an open device and never used twice in one run.
using SoundOutHandle = uint64_t;

enum class SoundOpenMode { Play, QueryFormat };

struct SoundPosition {
    uint64_t bytes = 0;
    uint64_t samples = 0;
};

int32_t soundOutGetNumDevs();
SoundResult soundOutGetDevCaps(int32_t deviceId, SoundOutCaps& caps);
// QueryFormat answers whether the device can play the format and opens nothing (handle unused).
// Play opens the device; its open notice follows. The device starts running (not paused).
SoundResult soundOutOpen(SoundOutHandle* handle, int32_t deviceId, const WaveFormatEx* format,
                         const SoundNotify& notify, SoundOpenMode mode);
SoundResult soundOutPrepareHeader(SoundOutHandle handle, WaveHdr* header);
SoundResult soundOutUnprepareHeader(SoundOutHandle handle, WaveHdr* header);
// Queues a prepared header of dwBufferLength bytes (whole sample blocks) behind the others.
// A device that stopped working while playing hands its buffers back and answers writes, pauses
// and restarts with the failure from then on.
SoundResult soundOutWrite(SoundOutHandle handle, WaveHdr* header);
SoundResult soundOutPause(SoundOutHandle handle);
SoundResult soundOutRestart(SoundOutHandle handle);
// Hands every queued buffer back as done (their notices sent before it returns), position 0.
SoundResult soundOutReset(SoundOutHandle handle);
// Bytes and sample frames heard since open or the last reset.
SoundResult soundOutGetPosition(SoundOutHandle handle, SoundPosition& position);
// Hands every queued buffer back, sends the close notice and releases the handle. Always releases
// it; a result other than Ok reports what went wrong on the way (a recording left incomplete).
SoundResult soundOutClose(SoundOutHandle handle);
SoundResult soundOutGetErrorText(SoundResult code, std::string& text);

// The device behind the device numbers, from CANTREVO_AUDIO_DEVICE on first use: "alsa", "null",
// "file:PATH" (plays into the WAVE file PATH), "none" (no device); unset or empty picks ALSA and
// falls back to the null device when no sound card can be opened. Later opens use a new choice.
void chooseSoundDevice(std::string_view choice);
// Why the chosen device is not the one asked for, empty when it is.
std::string soundDeviceStatus();

// The mapper plays formats that are not PCM through a converter made here, when one is set.
class SoundFormatConverter {
public:
    virtual ~SoundFormatConverter() = default;
    // The PCM format the device plays.
    virtual const WaveFormatEx& pcmFormat() const = 0;
    // The most PCM bytes one source buffer of sourceBytes gives.
    virtual uint32_t pcmBytesFor(uint32_t sourceBytes) const = 0;
    // Converts one source buffer; returns the PCM bytes written, whole frames. What a buffer ends
    // inside of (a compressed frame) waits for the next one, unless endOfData says none follows.
    virtual uint32_t convert(const uint8_t* source, uint32_t sourceBytes, bool endOfData, uint8_t* pcm) = 0;
    // Forgets the data converted so far, what waits of it included: the next buffer begins anew.
    // The device calls it at every reset.
    virtual void reset() = 0;
};
// Returns a converter for the source format, or none when it cannot be converted. Main thread.
using SoundConverterFactory = std::function<std::unique_ptr<SoundFormatConverter>(const WaveFormatEx&)>;
void setSoundConverterFactory(SoundConverterFactory factory);

} // namespace cantrevo
