#pragma once
// What the information panels show of a wave, and the output buffer size chosen for it.
// Pure functions over a wave; main thread, as the wave is.

#include <cstdint>

#include <QString>

namespace cantrevo {

class MMWave;

// The texts of the eight information panels.
struct WaveDetails {
    QString format;        // "PCM"
    QString sampleRate;    // "44100 Khz"
    QString bits;          // "16 Bits"
    QString lengthBytes;   // "176400 Bytes"
    QString lengthSamples; // "44100 Samples"
    QString mode;          // "Mono" or "Stereo"
    QString lengthTime;    // "1 Seconds"
    QString fileName;      // the name without its folder
};

// Reads the details of the wave's file; raises what the wave raises. Leaves the wave's time format
// in samples, as the players expect it.
WaveDetails describeWave(MMWave& wave);

// The output buffer in bytes for a file of that rate and bit length: a step by the rate's low 16
// bits, then scaled by the bits, computed afresh for every file.
int32_t outputBufferBytes(int32_t sampleRate, int bits);

} // namespace cantrevo
