#include "playback/codec_access.h"

#include "audio/pcm_codec_driver.h"
#include "platform/codec/codec_manager.h"

#include <cstdint>

namespace cantrevo {

namespace {

constexpr uint32_t kFirstUsableVersion = 0x0200;

CodecManager* connectedManager = nullptr;

bool versionUsable(const CodecManager& manager) {
    return (manager.version() >> 16) >= kFirstUsableVersion;
}

// The program connects its own manager before main runs, as the codec access is there from the start.
struct StartUp {
    StartUp() { acmLoad(&codecManager()); }
    ~StartUp() { acmUnload(); }
} startUp;

} // namespace

void acmLoad(CodecManager* manager) {
    connectedManager = manager;
    if (manager != nullptr && versionUsable(*manager))
        registerPcmCodecDriver(*manager);
}

void acmUnload() {
    connectedManager = nullptr;
}

bool ACMPresent() {
    return connectedManager != nullptr;
}

CodecManager* acmManager() {
    return connectedManager;
}

bool acmUsable() {
    return connectedManager != nullptr && versionUsable(*connectedManager);
}

} // namespace cantrevo
