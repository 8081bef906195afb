/*
 * Checks a compressed wave record and works out how its data is cut and sized. readDecoderFormat
 * resets the result, copies the common fields and picks a reader by format tag; that reader tests
 * the record and, only when it passes, fills in codec, framing and block figures. The other entry
 * points work from the filled DecoderFormat: decodedPcmFormat and maxDecodedBytes describe and
 * bound the output, and mp3FrameBytes measures one MPEG frame with the tables readMp3 also uses.
 * No state is kept between calls.
 */
#include "platform/codec/ffmpeg_decoder_format_p.h"

#include <array>
#include <cstring>

namespace cantrevo {

namespace {

// Formats framed by the sample carry at most a 7.1 layout; the block codecs carry what they define.
constexpr uint16_t kMaxSampleFramedChannels = 8;
constexpr uint16_t kMaxAdpcmChannels = 2;

constexpr uint16_t kMsAdpcmExtraBytes = 4; // samples per block, coefficient count
constexpr std::size_t kMsAdpcmStandardCoefficients = 7;
constexpr std::array<int16_t, 2 * kMsAdpcmStandardCoefficients> kMsAdpcmCoefficients = {
    256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};

constexpr uint16_t kSamplesPerBlockExtraBytes = 2;
constexpr uint16_t kGsmBlockBytes = 65;
constexpr uint32_t kGsmFramesPerBlock = 320;

constexpr uint16_t kExtensibleExtraBytes = 22; // valid bits, channel mask, sub-format
// Bytes 4 to 15 of the sub-format GUID, shared by the sub-formats that wrap a plain format tag;
// the tag itself fills bytes 0 to 3.
constexpr std::array<uint8_t, 12> kSubFormatSuffix = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                      0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t readLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t readLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(readLe16(bytes)) | (static_cast<uint32_t>(readLe16(bytes + 2)) << 16);
}

// The extra bytes lie directly behind the structure, so record must refer to the head of the
// caller's whole buffer; a copy of the structure alone would lose them. Test cbSize before reading
// through the pointer.
const uint8_t* extraBytes(const WaveFormatEx& record) {
    return reinterpret_cast<const uint8_t*>(&record) + sizeof(WaveFormatEx);
}

// A format whose blocks are single frames of containerBits per sample.
CodecResult readSampleFramed(const WaveFormatEx& record, AVCodecID codecId, uint16_t containerBits,
                             DecoderFormat& format) {
    if (record.nChannels > kMaxSampleFramedChannels)
        return CodecResult::NotPossible;
    if (record.nBlockAlign != record.nChannels * containerBits / 8)
        return CodecResult::InvalidParam;
    format.codecId = codecId;
    format.framing = DecoderFraming::SampleFrames;
    format.bitsPerCodedSample = containerBits;
    format.framesPerBlock = 1;
    format.minBlockBytes = record.nBlockAlign;
    return CodecResult::Ok;
}

CodecResult readCompanded(const WaveFormatEx& record, AVCodecID codecId, DecoderFormat& format) {
    if (record.wBitsPerSample != 8)
        return CodecResult::InvalidParam;
    return readSampleFramed(record, codecId, 8, format);
}

CodecResult readFloat(const WaveFormatEx& record, uint16_t bits, DecoderFormat& format) {
    if (bits == 32)
        return readSampleFramed(record, AV_CODEC_ID_PCM_F32LE, 32, format);
    if (bits == 64)
        return readSampleFramed(record, AV_CODEC_ID_PCM_F64LE, 64, format);
    return CodecResult::NotPossible;
}

CodecResult readBlocks(const WaveFormatEx& record, AVCodecID codecId, uint16_t bits, uint32_t framesPerBlock,
                       DecoderFormat& format) {
    format.codecId = codecId;
    format.framing = DecoderFraming::Blocks;
    format.bitsPerCodedSample = bits;
    format.framesPerBlock = framesPerBlock;
    format.minBlockBytes = record.nBlockAlign;
    return CodecResult::Ok;
}

// Blocks of a 7-byte header per channel (predictor, delta, two samples), then 4-bit codes.
CodecResult readMsAdpcm(const WaveFormatEx& record, DecoderFormat& format) {
    const uint16_t channels = record.nChannels;
    if (channels > kMaxAdpcmChannels)
        return CodecResult::NotPossible;
    if (record.wBitsPerSample != 4 || record.nBlockAlign < 7 * channels)
        return CodecResult::InvalidParam;
    if (record.cbSize < kMsAdpcmExtraBytes)
        return CodecResult::InvalidParam;
    const uint8_t* extra = extraBytes(record);
    // Each channel's header already holds two samples, and every further byte holds two codes: 256
    // bytes mono give 2 + 249 * 2 = 500 frames, 512 bytes stereo 2 + 498 * 2 / 2 = 500.
    const uint32_t framesPerBlock = 2 + (record.nBlockAlign - 7 * channels) * 2 / channels;
    if (readLe16(extra) != framesPerBlock)
        return CodecResult::InvalidParam;
    const uint16_t coefficientCount = readLe16(extra + 2);
    // Each coefficient pair takes 4 bytes, so the standard seven need a cbSize of at least 32.
    // This must hold before the loop below reads them.
    if (record.cbSize < kMsAdpcmExtraBytes + 4 * coefficientCount)
        return CodecResult::InvalidParam;
    // The decoder knows the standard predictor set only.
    if (coefficientCount != kMsAdpcmStandardCoefficients)
        return CodecResult::NotPossible;
    for (std::size_t i = 0; i < kMsAdpcmCoefficients.size(); ++i) {
        // The cast restores the sign: -256 is stored as 0xFF00, which would otherwise compare as
        // 65280.
        if (static_cast<int16_t>(readLe16(extra + 4 + 2 * i)) != kMsAdpcmCoefficients[i])
            return CodecResult::NotPossible;
    }
    return readBlocks(record, AV_CODEC_ID_ADPCM_MS, 4, framesPerBlock, format);
}

// Blocks of a 4-byte header per channel (sample, step index), then groups of 4 bytes per channel.
CodecResult readImaAdpcm(const WaveFormatEx& record, DecoderFormat& format) {
    const uint16_t channels = record.nChannels;
    if (channels > kMaxAdpcmChannels)
        return CodecResult::NotPossible;
    if (record.wBitsPerSample != 4)
        return CodecResult::NotPossible;
    // Past the headers only whole groups may follow: a stereo block of 512 bytes leaves 504, which
    // is 63 groups of 8.
    if (record.nBlockAlign < 4 * channels || (record.nBlockAlign - 4 * channels) % (4 * channels) != 0)
        return CodecResult::InvalidParam;
    if (record.cbSize < kSamplesPerBlockExtraBytes)
        return CodecResult::InvalidParam;
    // The header sample counts as one frame and each data byte adds two codes: 256 bytes mono give
    // 1 + 252 * 2 = 505.
    const uint32_t framesPerBlock = 1 + (record.nBlockAlign - 4 * channels) * 2 / channels;
    if (readLe16(extraBytes(record)) != framesPerBlock)
        return CodecResult::InvalidParam;
    return readBlocks(record, AV_CODEC_ID_ADPCM_IMA_WAV, 4, framesPerBlock, format);
}

// Blocks of two GSM frames, 65 bytes for 320 samples, mono only.
CodecResult readGsm(const WaveFormatEx& record, DecoderFormat& format) {
    if (record.nChannels != 1)
        return CodecResult::NotPossible;
    if (record.nBlockAlign != kGsmBlockBytes || record.cbSize < kSamplesPerBlockExtraBytes)
        return CodecResult::InvalidParam;
    if (readLe16(extraBytes(record)) != kGsmFramesPerBlock)
        return CodecResult::InvalidParam;
    // 65 bytes for 320 samples is 1.625 bits each, not a whole number, so bitsPerCodedSample is
    // left at 0.
    return readBlocks(record, AV_CODEC_ID_GSM_MS, 0, kGsmFramesPerBlock, format);
}

struct MpegRate {
    uint32_t samplesPerSec;
    bool mpeg1; // MPEG-1 frames hold 1152 frames and begin at 32 kbit/s; MPEG-2 and 2.5: 576, 8 kbit/s
};
// The first three entries must stay in this order: mp3FrameBytes indexes them with the header's
// rate bits and halves or quarters them for MPEG-2 and 2.5. findMpegRate searches all nine.
constexpr std::array<MpegRate, 9> kMpegRates = {{{44100, true},
                                                 {48000, true},
                                                 {32000, true},
                                                 {22050, false},
                                                 {24000, false},
                                                 {16000, false},
                                                 {11025, false},
                                                 {12000, false},
                                                 {8000, false}}};
// Indexed by the header's 4-bit bitrate field. Entry 0 is no usable rate and index 15 has no
// entry, so mp3FrameBytes rejects both before the lookup.
constexpr std::array<uint16_t, 15> kMpeg1Layer3KbitPerSec = {0,   32,  40,  48,  56,  64,  80, 96,
                                                             112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint16_t, 15> kMpeg2Layer3KbitPerSec = {0,  8,  16, 24,  32,  40,  48, 56,
                                                             64, 80, 96, 112, 128, 144, 160};

const MpegRate* findMpegRate(uint32_t samplesPerSec) {
    for (const MpegRate& rate : kMpegRates) {
        if (rate.samplesPerSec == samplesPerSec)
            return &rate;
    }
    return nullptr;
}

// 1152 samples over 8 bits give the factor 144, 576 give 72. The division rounds down: 128 kbit/s
// at 44100 Hz makes 417 bytes, 418 with padding. The largest product, 144 * 320 * 1000, still fits
// in 32 bits.
uint32_t mp3FrameLength(bool mpeg1, uint32_t kbitPerSec, uint32_t samplesPerSec, uint32_t padding) {
    return (mpeg1 ? 144 : 72) * kbitPerSec * 1000 / samplesPerSec + padding;
}

CodecResult readMp3(const WaveFormatEx& record, DecoderFormat& format) {
    if (record.nChannels > 2)
        return CodecResult::InvalidParam;
    const MpegRate* rate = findMpegRate(record.nSamplesPerSec);
    if (rate == nullptr)
        return CodecResult::InvalidParam;
    const auto& kbitPerSec = rate->mpeg1 ? kMpeg1Layer3KbitPerSec : kMpeg2Layer3KbitPerSec;
    format.codecId = AV_CODEC_ID_MP3;
    format.framing = DecoderFraming::Mp3Frames;
    format.framesPerBlock = rate->mpeg1 ? 1152 : 576;
    // The lowest bitrate without padding gives the shortest frame, so maxDecodedBytes counts the
    // most frames the input could hold; at 44100 Hz that is 144 * 32000 / 44100 = 104 bytes. The
    // record's nBlockAlign plays no part.
    format.minBlockBytes = mp3FrameLength(rate->mpeg1, kbitPerSec[1], rate->samplesPerSec, 0);
    return CodecResult::Ok;
}

CodecResult readExtensible(const WaveFormatEx& record, DecoderFormat& format) {
    if (record.cbSize < kExtensibleExtraBytes)
        return CodecResult::InvalidParam;
    const uint8_t* extra = extraBytes(record);
    const uint16_t validBits = readLe16(extra);
    const uint8_t* subFormat = extra + 6;
    if (std::memcmp(subFormat + 4, kSubFormatSuffix.data(), kSubFormatSuffix.size()) != 0)
        return CodecResult::NotPossible;
    const uint16_t bits = record.wBitsPerSample;
    // Valid bits are checked but not passed on: 24 valid bits in a 32-bit container are decoded as
    // full 32-bit samples.
    if (validBits > bits)
        return CodecResult::InvalidParam;
    switch (readLe32(subFormat)) {
    // PCM is accepted only in this extensible form; readDecoderFormat has no case for the bare
    // tag.
    case WAVE_FORMAT_PCM:
        switch (bits) {
        case 8:
            return readSampleFramed(record, AV_CODEC_ID_PCM_U8, 8, format);
        case 16:
            return readSampleFramed(record, AV_CODEC_ID_PCM_S16LE, 16, format);
        case 24:
            return readSampleFramed(record, AV_CODEC_ID_PCM_S24LE, 24, format);
        case 32:
            return readSampleFramed(record, AV_CODEC_ID_PCM_S32LE, 32, format);
        default:
            return CodecResult::NotPossible;
        }
    case WAVE_FORMAT_IEEE_FLOAT:
        return readFloat(record, bits, format);
    default:
        return CodecResult::NotPossible;
    }
}

} // namespace

CodecResult readDecoderFormat(const WaveFormatEx& record, DecoderFormat& format) {
    // Cleared first so that nothing from an earlier record survives. When a reader fails, codecId
    // stays AV_CODEC_ID_NONE although channels, rate and block size are already set.
    format = DecoderFormat{};
    format.channels = record.nChannels;
    format.samplesPerSec = record.nSamplesPerSec;
    format.blockAlign = record.nBlockAlign;
    switch (record.wFormatTag) {
    case WAVE_FORMAT_MULAW:
        return readCompanded(record, AV_CODEC_ID_PCM_MULAW, format);
    case WAVE_FORMAT_ALAW:
        return readCompanded(record, AV_CODEC_ID_PCM_ALAW, format);
    case WAVE_FORMAT_IEEE_FLOAT:
        return readFloat(record, record.wBitsPerSample, format);
    case WAVE_FORMAT_ADPCM:
        return readMsAdpcm(record, format);
    case WAVE_FORMAT_IMA_ADPCM:
        return readImaAdpcm(record, format);
    case WAVE_FORMAT_GSM610:
        return readGsm(record, format);
    case WAVE_FORMAT_MPEGLAYER3:
        return readMp3(record, format);
    case WAVE_FORMAT_EXTENSIBLE:
        return readExtensible(record, format);
    default:
        return CodecResult::NotPossible;
    }
}

WaveFormatEx decodedPcmFormat(const DecoderFormat& format) {
    WaveFormatEx pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = format.channels;
    pcm.nSamplesPerSec = format.samplesPerSec;
    pcm.wBitsPerSample = 16;
    pcm.nBlockAlign = static_cast<uint16_t>(2 * format.channels);
    pcm.nAvgBytesPerSec = pcm.nBlockAlign * format.samplesPerSec;
    pcm.cbSize = 0;
    return pcm;
}

// Rounds down to whole blocks, so a trailing partial block adds nothing: 1000 bytes of 44100 Hz
// stereo MP3 hold at most 1000 / 104 = 9 frames, or 9 * 1152 * 2 * 2 = 41472 bytes. The 64-bit
// count keeps large inputs from wrapping. A default DecoderFormat, whose minBlockBytes is 0, must
// not reach the division.
uint64_t maxDecodedBytes(const DecoderFormat& format, uint32_t sourceBytes) {
    const uint64_t blocks = sourceBytes / format.minBlockBytes;
    return blocks * format.framesPerBlock * format.channels * 2;
}

// The caller must supply four readable bytes. FF FB 90 00, for example, reads as MPEG-1 layer 3,
// bitrate index 9 (128 kbit/s), 44100 Hz, no padding, two channels, and gives 417 if the format
// agrees.
uint32_t mp3FrameBytes(const uint8_t* header, const DecoderFormat& format) {
    if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0)
        return 0;
    const unsigned version = (header[1] >> 3) & 3; // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
    const unsigned layer = (header[1] >> 1) & 3;   // 1: layer 3
    const unsigned bitrateIndex = header[2] >> 4;
    const unsigned rateIndex = (header[2] >> 2) & 3;
    const unsigned padding = (header[2] >> 1) & 1;
    const unsigned channelMode = header[3] >> 6; // 3: mono
    const unsigned emphasis = header[3] & 3;     // 2: reserved
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
        emphasis == 2)
        return 0;
    const unsigned rateShift = version == 3 ? 0 : version == 2 ? 1 : 2;
    const uint32_t samplesPerSec = kMpegRates[rateIndex].samplesPerSec >> rateShift;
    const uint16_t channels = channelMode == 3 ? 1 : 2;
    // No rate belongs to two MPEG versions, so a matching rate also fixes the version, and with it
    // framesPerBlock.
    if (samplesPerSec != format.samplesPerSec || channels != format.channels)
        return 0;
    const bool mpeg1 = version == 3;
    const auto& kbitPerSec = mpeg1 ? kMpeg1Layer3KbitPerSec : kMpeg2Layer3KbitPerSec;
    return mp3FrameLength(mpeg1, kbitPerSec[bitrateIndex], samplesPerSec, padding);
}

} // namespace cantrevo
