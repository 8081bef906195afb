/*
 * Turns a wave into panel texts and, separately, picks an output buffer size from a rate and a bit
 * length. Neither function keeps state, but describing a wave changes its time format.
 */
#include "app/wave_details.h"

#include "audio/wave.h"
#include "components/decimal_text.h"

#include <QFileInfo>

namespace cantrevo {

WaveDetails describeWave(MMWave& wave) {
    WaveDetails details;
    details.format = QString::fromStdString(wave.FormatString());
    details.sampleRate = QString::number(wave.SampleRate()) + QStringLiteral(" Khz");
    details.bits = QString::number(wave.BitLength()) + QStringLiteral(" Bits");
    details.lengthBytes = QString::number(wave.ByteLength()) + QStringLiteral(" Bytes");
    details.lengthSamples = QString::number(wave.SampleLength()) + QStringLiteral(" Samples");
    details.mode = wave.Mode() == mMono ? QStringLiteral("Mono") : QStringLiteral("Stereo");
    // Length() answers in the current time format, so milliseconds are set just for this read:
    // 1500 becomes 1.5 seconds.
    wave.setTimeFormat(tfMillisecond);
    details.lengthTime = floatToStrDec(3, wave.Length() * 0.001) + QStringLiteral(" Seconds");
    wave.setTimeFormat(tfSample);
    details.fileName = QFileInfo(QString::fromStdString(wave.FileName())).fileName();
    return details;
}

int32_t outputBufferBytes(int32_t sampleRate, int bits) {
    // The steps look at the rate's low 16 bits, so 96000 Hz counts as 30464; rates whose low bits
    // lie above the last step take the last step's size.
    const int32_t rate = sampleRate & 0xFFFF;
    int32_t bytes = 3072;
    if (rate < 15001)
        bytes = 512;
    else if (rate < 24001)
        bytes = 1024;
    else if (rate < 32001)
        bytes = 2048;
    if (bits == 1)
        return bytes / 16;
    if (bits >= 2 && bits <= 4)
        return bytes / 8;
    if (bits >= 5 && bits <= 7)
        return bytes / 4;
    // 44100 Hz at 16 bits gives 3072 * 2 = 6144 bytes; 96000 Hz gives 2048 * 2 = 4096.
    if (bits >= 9 && bits <= 16)
        return bytes * 2;
    // 8 bits keeps the step unscaled, as does any length below 1 or above 16.
    return bytes;
}

} // namespace cantrevo
