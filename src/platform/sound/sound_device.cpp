/*
 * Resolves soundOut handles to device objects and passes each buffer, transport and position call
 * on to the object it finds. Two pieces of state are shared by all threads: the device choice with
 * the converter factory, and the table of open devices, each behind its own mutex. Opening settles
 * the choice first, then builds a device and enters it in the table; closing takes the entry out
 * before the device shuts down. The two mutexes are not held together, and neither is held while a
 * device carries out a call.
 */
#include "platform/sound/sound_device.h"

#include "platform/sound/sound_device_p.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace cantrevo {

namespace {

enum class DeviceKind { None, Alsa, Null, File };

struct DeviceChoice {
    // The fallback branches of parseChoice set only a status and rely on this default to end up on
    // the null device.
    DeviceKind kind = DeviceKind::Null;
    std::string filePath;
    std::string status;
};

// Guards the choice, the flag that says it was made, and the converter factory.
std::mutex choiceMutex;
// Needed because a default DeviceChoice is itself a valid choice, the null device, and so can't
// show that nothing was picked yet.
bool choiceMade = false;
DeviceChoice choice;
SoundConverterFactory converterFactory;

std::mutex devicesMutex;
std::map<SoundOutHandle, std::shared_ptr<SoundOutDevice>> devices;
// Incremented before use, so the first handle is 1 and 0 stays free to mean no device. Guarded by
// devicesMutex.
SoundOutHandle lastHandle = 0;

const char* const fallbackText = "; sound plays to no device.";

DeviceChoice parseChoice(std::string_view text) {
    DeviceChoice parsed;
    if (text.empty()) {
        std::string whyNot;
        if (alsaDevicePresent(whyNot))
            parsed.kind = DeviceKind::Alsa;
        else
            parsed.status = "No sound card could be opened (" + whyNot + ")" + fallbackText;
    } else if (text == "alsa") {
        // Asked for by name, ALSA is neither probed nor replaced here; only empty text gets the
        // fallback.
        parsed.kind = DeviceKind::Alsa;
    } else if (text == "null") {
        parsed.kind = DeviceKind::Null;
    } else if (text == "none") {
        parsed.kind = DeviceKind::None;
    } else if (text.starts_with("file:") && text.size() > 5) {
        // "file:out.wav" gives the path "out.wav". A bare "file:" has size 5, fails the test above
        // and ends up as an unknown device.
        parsed.kind = DeviceKind::File;
        parsed.filePath = std::string(text.substr(5));
    } else {
        parsed.status =
            "Unknown sound device \"" + std::string(text) + "\" in CANTREVO_AUDIO_DEVICE" + fallbackText;
    }
    return parsed;
}

// Callers hold choiceMutex.
const DeviceChoice& currentChoice() {
    if (!choiceMade) {
        // getenv gives null for an unset variable, which a string_view can't be built from, so
        // unset is turned into empty text. The variable is read at most once.
        const char* text = std::getenv("CANTREVO_AUDIO_DEVICE");
        choice = parseChoice(text ? text : "");
        choiceMade = true;
    }
    return choice;
}

// There is one device at most, so the mapper and number 0 both reach it and number 1 is refused.
// With "none" even the mapper is refused.
bool validDevice(int32_t deviceId, const DeviceChoice& chosen) {
    return chosen.kind != DeviceKind::None && (deviceId == SoundMapperId || deviceId == 0);
}

// Returns shared ownership, so a device stays alive for a caller still using it when another
// thread closes the handle.
std::shared_ptr<SoundOutDevice> findDevice(SoundOutHandle handle) {
    std::lock_guard lock(devicesMutex);
    const auto found = devices.find(handle);
    return found == devices.end() ? nullptr : found->second;
}

// The converter that lets the mapper play a format other than PCM, if one can be had.
std::unique_ptr<SoundFormatConverter> converterFor(int32_t deviceId, const WaveFormatEx& format) {
    // Device 0 gets no converter even when a factory is set. The factory runs with choiceMutex
    // held, so it must not call functions here that lock it.
    if (deviceId != SoundMapperId || !converterFactory)
        return nullptr;
    auto converter = converterFactory(format);
    // A converter whose output the devices can't play is no help and is dropped, which the caller
    // sees as no converter.
    if (converter && !isPlayablePcm(converter->pcmFormat()))
        return nullptr;
    return converter;
}

template <class Call>
SoundResult withDevice(SoundOutHandle handle, Call&& call) {
    // The lock is already released when the call runs, so a notice callback run on this thread
    // during a reset can write buffers without deadlocking.
    const auto device = findDevice(handle);
    return device ? call(*device) : SoundResult::InvalidHandle;
}

} // namespace

int32_t soundOutGetNumDevs() {
    std::lock_guard lock(choiceMutex);
    return currentChoice().kind == DeviceKind::None ? 0 : 1;
}

SoundResult soundOutGetDevCaps(int32_t deviceId, SoundOutCaps& caps) {
    std::lock_guard lock(choiceMutex);
    const DeviceChoice& chosen = currentChoice();
    if (!validDevice(deviceId, chosen))
        return SoundResult::BadDeviceId;
    switch (chosen.kind) {
    case DeviceKind::Alsa:
        caps.productName = alsaProductName();
        break;
    case DeviceKind::File:
        caps.productName = "Sound file device";
        break;
    // Only the null device gets here, as validDevice has already refused the kind None.
    default:
        caps.productName = "Null sound device";
        break;
    }
    // Every device plays every PCM format of the bands, up to eight channels.
    caps.dwFormats = 0x0FFF;
    caps.wChannels = 8;
    return SoundResult::Ok;
}

SoundResult soundOutOpen(SoundOutHandle* handle, int32_t deviceId, const WaveFormatEx* format,
                         const SoundNotify& notify, SoundOpenMode mode) {
    // A copy, so the device can be opened without choiceMutex and a new choice made meanwhile
    // doesn't affect this open.
    DeviceChoice chosen;
    std::unique_ptr<SoundFormatConverter> converter;
    {
        std::lock_guard lock(choiceMutex);
        chosen = currentChoice();
        if (!validDevice(deviceId, chosen))
            return SoundResult::BadDeviceId;
        if (!format)
            return SoundResult::InvalidParam;
        if (format->wFormatTag != WAVE_FORMAT_PCM) {
            // Made for a query too, since only the factory knows whether the format converts; the
            // query's return destroys it.
            converter = converterFor(deviceId, *format);
            if (!converter)
                return SoundResult::BadFormat;
        } else if (!isPlayablePcm(*format)) {
            return SoundResult::BadFormat;
        }
    }
    if (mode == SoundOpenMode::QueryFormat)
        return SoundResult::Ok;
    // Checked after the query has returned, because a query needs no handle.
    if (!handle)
        return SoundResult::InvalidParam;

    SoundDeviceSetup setup;
    {
        std::lock_guard lock(devicesMutex);
        setup.handle = ++lastHandle;
    }
    // Kept aside because setup is moved into the device below.
    const SoundOutHandle opened = setup.handle;
    setup.sourceFormat = format;
    // Must be taken before the converter is moved into setup. The move passes on ownership but
    // leaves the converter where it is, so the pointer stays valid.
    setup.pcmFormat = converter ? &converter->pcmFormat() : format;
    setup.notify = notify;
    setup.converter = std::move(converter);
    SoundResult result = SoundResult::Ok;
    std::shared_ptr<SoundOutDevice> device;
    switch (chosen.kind) {
    case DeviceKind::Alsa:
        device = openAlsaDevice(std::move(setup), result);
        break;
    case DeviceKind::File:
        device = openFileDevice(std::move(setup), chosen.filePath, result);
        break;
    default:
        device = openNullDevice(std::move(setup), result);
        break;
    }
    // The handle number is used up by a failed open, and the caller's handle is left untouched.
    if (!device)
        return result;
    {
        std::lock_guard lock(devicesMutex);
        // Entered before the start, so that a callback on the device's thread can already use the
        // handle its notice carries.
        devices.emplace(opened, device);
    }
    device->start(device);
    *handle = opened;
    return SoundResult::Ok;
}

SoundResult soundOutPrepareHeader(SoundOutHandle handle, WaveHdr* header) {
    if (!header)
        return SoundResult::InvalidParam;
    return withDevice(handle, [&](SoundOutDevice& device) { return device.prepare(*header); });
}

SoundResult soundOutUnprepareHeader(SoundOutHandle handle, WaveHdr* header) {
    if (!header)
        return SoundResult::InvalidParam;
    return withDevice(handle, [&](SoundOutDevice& device) { return device.unprepare(*header); });
}

SoundResult soundOutWrite(SoundOutHandle handle, WaveHdr* header) {
    if (!header)
        return SoundResult::InvalidParam;
    return withDevice(handle, [&](SoundOutDevice& device) { return device.write(*header); });
}

SoundResult soundOutPause(SoundOutHandle handle) {
    return withDevice(handle, [](SoundOutDevice& device) { return device.pause(); });
}

SoundResult soundOutRestart(SoundOutHandle handle) {
    return withDevice(handle, [](SoundOutDevice& device) { return device.restart(); });
}

SoundResult soundOutReset(SoundOutHandle handle) {
    return withDevice(handle, [](SoundOutDevice& device) { return device.reset(); });
}

SoundResult soundOutGetPosition(SoundOutHandle handle, SoundPosition& position) {
    return withDevice(handle, [&](SoundOutDevice& device) { return device.position(position); });
}

SoundResult soundOutClose(SoundOutHandle handle) {
    std::shared_ptr<SoundOutDevice> device;
    {
        std::lock_guard lock(devicesMutex);
        const auto found = devices.find(handle);
        if (found == devices.end())
            return SoundResult::InvalidHandle;
        // Tested before the entry is erased, so a refused close leaves the handle working.
        if (found->second->onDeviceThread())
            return SoundResult::InsideNotice;
        device = found->second;
        // From here on the handle is unknown: a second close, or a write from a callback during
        // this one, gets InvalidHandle.
        devices.erase(found);
    }
    // Runs without devicesMutex, so callbacks and other devices can still look up handles while
    // this one shuts down.
    return device->close();
}

SoundResult soundOutGetErrorText(SoundResult code, std::string& text) {
    switch (code) {
    case SoundResult::Ok:
        text = "The call succeeded";
        break;
    case SoundResult::Failed:
        text = "The sound device reported an unspecified error";
        break;
    case SoundResult::BadDeviceId:
        text = "The device number is out of range";
        break;
    case SoundResult::InUse:
        text = "The sound device is in use by another program";
        break;
    case SoundResult::InvalidHandle:
        text = "The device handle is not valid";
        break;
    case SoundResult::NoDevice:
        text = "No sound device was found";
        break;
    case SoundResult::NoMemory:
        text = "Not enough memory for the sound device";
        break;
    case SoundResult::InvalidParam:
        text = "A value passed to the sound device is not valid";
        break;
    case SoundResult::BadFormat:
        text = "The sound device cannot play this format";
        break;
    case SoundResult::StillPlaying:
        text = "The buffer is still queued on the sound device";
        break;
    case SoundResult::Unprepared:
        text = "The buffer has not been prepared";
        break;
    case SoundResult::DeviceFailed:
        text = "The sound device stopped working";
        break;
    case SoundResult::FileFailed:
        text = "The sound file could not be written";
        break;
    case SoundResult::InsideNotice:
        text = "The sound device cannot be reset or closed inside its own notice";
        break;
    default:
        // A code outside the list leaves text unchanged.
        return SoundResult::InvalidParam;
    }
    return SoundResult::Ok;
}

void chooseSoundDevice(std::string_view text) {
    // Parsed before locking, as empty text probes for a sound card and other calls needn't wait
    // for that.
    DeviceChoice parsed = parseChoice(text);
    std::lock_guard lock(choiceMutex);
    choice = std::move(parsed);
    // Keeps a later first use from replacing this choice with the environment's.
    choiceMade = true;
}

std::string soundDeviceStatus() {
    std::lock_guard lock(choiceMutex);
    // Makes the choice if none was made yet, so the status is meaningful even before the first
    // open.
    return currentChoice().status;
}

// An empty function turns conversion off for later opens; converters already handed to devices are
// not affected.
void setSoundConverterFactory(SoundConverterFactory factory) {
    std::lock_guard lock(choiceMutex);
    converterFactory = std::move(factory);
}

} // namespace cantrevo
