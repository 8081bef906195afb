/*
 * Makes sound data for codec tests and decodes it by two independent routes, so that their outputs
 * can be compared. A generated signal is encoded with libavcodec into bare bytes plus a WAVE
 * format record. Those bytes are then either cut back into packets and given to a libavcodec
 * decoder, or pushed through a codec manager stream in chunks, with leftovers carried between
 * conversions. Both routes end in interleaved 16-bit samples, which can be matched exactly or
 * scored for likeness at the best delay. The packet boundaries are not stored with the encoded
 * bytes, so the direct route has to find them again from the format.
 */
#include "codec_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace cantrevo::testing {

namespace {

// Throws instead of recording a test failure, so it also works in functions that return a value,
// and nothing after a failed setup step runs.
void check(bool ok, const std::string& what) {
    if (!ok)
        throw std::runtime_error("codec fixture: " + what);
}

// Low byte first whatever the host's byte order: 320 (0x0140) becomes 40 01.
void putLe16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void putLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    putLe16(bytes, static_cast<uint16_t>(value));
    putLe16(bytes, static_cast<uint16_t>(value >> 16));
}

// The head's cbSize is overwritten with the real length of the extra bytes, so callers can leave
// it unset and the record stays consistent.
WaveFormatBuffer makeRecord(const WaveFormatEx& head, const std::vector<uint8_t>& extra) {
    WaveFormatBuffer record(sizeof(WaveFormatEx) + extra.size());
    WaveFormatEx fields = head;
    fields.cbSize = static_cast<uint16_t>(extra.size());
    std::memcpy(record.data(), &fields, sizeof fields);
    if (!extra.empty())
        std::memcpy(record.data() + sizeof fields, extra.data(), extra.size());
    return record;
}

// The extra bytes the WAVE format of each encoder carries.
std::vector<uint8_t> extraBytesFor(const EncoderSetup& setup, const AVCodecContext& context) {
    std::vector<uint8_t> extra;
    // The context must already be opened: the encoder fills in its extradata and frame size only
    // then.
    switch (setup.formatTag) {
    case WAVE_FORMAT_ADPCM:
        extra.assign(context.extradata, context.extradata + context.extradata_size);
        break;
    case WAVE_FORMAT_IMA_ADPCM:
        // Samples per block as the encoder worked them out. A mono block of 256 bytes has a 4-byte
        // header holding one sample, then 252 bytes of two codes each: 1 + 504 = 505.
        putLe16(extra, static_cast<uint16_t>(context.frame_size));
        break;
    case WAVE_FORMAT_GSM610:
        putLe16(extra, 320);
        break;
    case WAVE_FORMAT_MPEGLAYER3: {
        const bool mpeg1 = setup.samplesPerSec >= 32000;
        putLe16(extra, 1); // MPEG layer 3
        putLe32(extra, 2); // no padding
        // Bytes of a frame without padding, rounded down. MPEG-1 frames hold 1152 samples, and
        // 1152 / 8 = 144; the lower rates hold 576, hence 72. At 128000 bit/s and 44100 Hz this
        // gives 417, at 32000 bit/s and 22050 Hz 104.
        putLe16(extra, static_cast<uint16_t>((mpeg1 ? 144 : 72) * setup.bitsPerSec / setup.samplesPerSec));
        putLe16(extra, 1);    // frames per block
        putLe16(extra, 1393); // codec delay
        break;
    }
    default:
        break;
    }
    return extra;
}

uint16_t bitsPerSampleFor(uint16_t formatTag) {
    switch (formatTag) {
    case WAVE_FORMAT_MULAW:
    case WAVE_FORMAT_ALAW:
        return 8;
    case WAVE_FORMAT_ADPCM:
    case WAVE_FORMAT_IMA_ADPCM:
        return 4;
    default:
        // GSM and MP3 have no fixed number of bits per sample, which a WAVE format states as 0.
        return 0;
    }
}

AVCodecID codecFor(const WaveFormatEx& format) {
    switch (format.wFormatTag) {
    case WAVE_FORMAT_MULAW:
        return AV_CODEC_ID_PCM_MULAW;
    case WAVE_FORMAT_ALAW:
        return AV_CODEC_ID_PCM_ALAW;
    case WAVE_FORMAT_ADPCM:
        return AV_CODEC_ID_ADPCM_MS;
    case WAVE_FORMAT_IMA_ADPCM:
        return AV_CODEC_ID_ADPCM_IMA_WAV;
    case WAVE_FORMAT_GSM610:
        return AV_CODEC_ID_GSM_MS;
    case WAVE_FORMAT_MPEGLAYER3:
        return AV_CODEC_ID_MP3;
    case WAVE_FORMAT_IEEE_FLOAT:
        return format.wBitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    case WAVE_FORMAT_EXTENSIBLE: {
        // The sub-format follows the valid bits (2 bytes) and the channel mask (4 bytes). It is
        // read from beyond the end of the struct, so the reference must point into a full record,
        // never to a copied WaveFormatEx. The tag is little-endian, so its first byte tells float
        // (3) from PCM (1).
        const uint8_t* subFormat = reinterpret_cast<const uint8_t*>(&format) + sizeof(WaveFormatEx) + 6;
        if (subFormat[0] == WAVE_FORMAT_IEEE_FLOAT)
            return format.wBitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
        // The container size chooses the decoder, not the valid bits: 20 valid bits in 24 are read
        // as plain 24-bit samples.
        switch (format.wBitsPerSample) {
        case 8:
            return AV_CODEC_ID_PCM_U8;
        case 16:
            return AV_CODEC_ID_PCM_S16LE;
        case 24:
            return AV_CODEC_ID_PCM_S24LE;
        default:
            return AV_CODEC_ID_PCM_S32LE;
        }
    }
    default:
        // No decoder is found for this id, so the DirectDecoder constructor throws for a tag not
        // listed here.
        return AV_CODEC_ID_NONE;
    }
}

// Full scale 1.0 scales to 32768, one more than an int16_t holds, so it is clamped to 32767, while
// -1.0 fits exactly. Halves round to even in the default rounding mode: 1/65536 scales to 0.5 and
// gives 0.
int16_t floatSampleToS16(double sample) {
    const double scaled = std::nearbyint(sample * 32768.0);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// Appends one decoded frame with its channels interleaved, whichever layout the decoder chose.
// Packed formats keep all channels in data[0]; planar ones have a plane per channel, reached
// through extended_data, which also covers layouts with more channels than data has entries.
void appendS16(const AVFrame& frame, std::vector<int16_t>& out) {
    const int channels = frame.ch_layout.nb_channels;
    const int frames = frame.nb_samples;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            switch (frame.format) {
            case AV_SAMPLE_FMT_S16:
                out.push_back(reinterpret_cast<const int16_t*>(frame.data[0])[i * channels + c]);
                break;
            case AV_SAMPLE_FMT_S16P:
                out.push_back(reinterpret_cast<const int16_t*>(frame.extended_data[c])[i]);
                break;
            case AV_SAMPLE_FMT_FLTP:
                out.push_back(floatSampleToS16(reinterpret_cast<const float*>(frame.extended_data[c])[i]));
                break;
            case AV_SAMPLE_FMT_FLT:
                out.push_back(
                    floatSampleToS16(reinterpret_cast<const float*>(frame.data[0])[i * channels + c]));
                break;
            case AV_SAMPLE_FMT_S32:
                // Keeps the top 16 bits without rounding. The 24-bit decoder puts its samples in
                // the upper bytes of the 32 bits, so the same shift serves both widths.
                out.push_back(static_cast<int16_t>(
                    reinterpret_cast<const int32_t*>(frame.data[0])[i * channels + c] >> 16));
                break;
            default:
                check(false, "sample format the reference does not convert");
            }
        }
    }
}

} // namespace

WaveFormatBuffer makeFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                            uint16_t bits, const std::vector<uint8_t>& extra) {
    WaveFormatEx head{};
    head.wFormatTag = tag;
    head.nChannels = channels;
    head.nSamplesPerSec = rate;
    head.nAvgBytesPerSec = rate * blockAlign;
    head.nBlockAlign = blockAlign;
    head.wBitsPerSample = bits;
    return makeRecord(head, extra);
}

WaveFormatEx pcm16Format(uint16_t channels, uint32_t rate) {
    WaveFormatEx format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<uint16_t>(2 * channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

std::vector<uint8_t> le16Bytes(uint16_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

// All seven coefficient pairs are written whatever coefficientCount says, so a caller can build a
// record whose count or first coefficient departs from the usual table. The result is 32 bytes
// long: 4 for the two counts and 28 for the pairs.
std::vector<uint8_t> msAdpcmExtra(uint16_t samplesPerBlock, uint16_t coefficientCount,
                                  int16_t firstCoefficient) {
    std::vector<uint8_t> extra;
    putLe16(extra, samplesPerBlock);
    putLe16(extra, coefficientCount);
    const int16_t coefficients[] = {
        firstCoefficient, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    for (int16_t coefficient : coefficients)
        putLe16(extra, static_cast<uint16_t>(coefficient));
    return extra;
}

// Builds the 22 bytes that follow the basic format: valid bits, channel mask and a 16-byte GUID.
// The tag forms the GUID's first four bytes and the rest is the suffix shared by wave formats;
// another lastSuffixByte gives a GUID outside that family.
std::vector<uint8_t> extensibleExtra(uint16_t validBits, uint32_t subFormatTag, uint8_t lastSuffixByte) {
    std::vector<uint8_t> extra;
    putLe16(extra, validBits);
    putLe32(extra, 0x3); // front left and right
    putLe32(extra, subFormatTag);
    extra.insert(extra.end(),
                 {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, lastSuffixByte});
    return extra;
}

// Each channel has its own two tones, 330 and 1250 Hz in the first, 440 and 1500 Hz in the second,
// so swapped channels lower the likeness. The amplitudes add up to at most 12000, well clear of
// clipping.
std::vector<int16_t> makeTestSignal(uint16_t channels, uint32_t samplesPerSec, uint32_t frames) {
    std::vector<int16_t> signal;
    signal.reserve(static_cast<std::size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / samplesPerSec;
        for (uint16_t c = 0; c < channels; ++c) {
            const double low = std::sin(2 * std::numbers::pi * (330.0 + 110.0 * c) * t);
            const double high = std::sin(2 * std::numbers::pi * (1250.0 + 250.0 * c) * t);
            signal.push_back(static_cast<int16_t>(std::lrint(8000.0 * low + 4000.0 * high)));
        }
    }
    return signal;
}

// Encodes a generated signal of the given length and returns it with the encoded bytes and their
// format record. The original is kept without the padding added for the encoder, so a comparison
// leaves the padding out.
EncodedAudio encodeWithLibavcodec(const EncoderSetup& setup, uint32_t frames) {
    const AVCodec* codec = avcodec_find_encoder_by_name(setup.encoder);
    check(codec != nullptr, std::string("no encoder ") + setup.encoder);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    av_channel_layout_default(&context->ch_layout, setup.channels);
    context->sample_rate = static_cast<int>(setup.samplesPerSec);
    context->bit_rate = setup.bitsPerSec;
    // Interleaved 16-bit input is preferred; an encoder that does not list it, such as libmp3lame,
    // is given one plane per channel.
    bool planar = true;
    for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_S16)
            planar = false;
    }
    context->sample_fmt = planar ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
    // Has to come before the encoder is opened, because the frame size and block alignment read
    // later follow from it.
    if (setup.blockBytes > 0)
        av_opt_set_int(context->priv_data, "block_size", setup.blockBytes, 0);
    check(avcodec_open2(context, codec, nullptr) == 0, std::string("cannot open ") + setup.encoder);

    EncodedAudio audio;
    // PCM-like encoders report a frame size of 0 and take any length, so 1024 is just a convenient
    // step.
    const int frameSize = context->frame_size > 0 ? context->frame_size : 1024;
    // Rounded up to whole frames, since block encoders need full ones: 4000 frames in steps of 320
    // become 4160, the last 160 being silence.
    const uint32_t paddedFrames = (frames + frameSize - 1) / frameSize * frameSize;
    audio.original = makeTestSignal(setup.channels, setup.samplesPerSec, frames);
    std::vector<int16_t> padded = audio.original;
    padded.resize(static_cast<std::size_t>(paddedFrames) * setup.channels, 0);

    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // One frame sent may yield no packet or several, so everything ready is collected each time.
    // Packets are joined end to end.
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            audio.data.insert(audio.data.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (uint32_t start = 0; start < paddedFrames; start += frameSize) {
        // These three fields must be set before av_frame_get_buffer, which works out the buffer
        // size from them.
        frame->nb_samples = frameSize;
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        check(av_frame_get_buffer(frame, 0) == 0, "frame buffer");
        for (int i = 0; i < frameSize; ++i) {
            for (int c = 0; c < setup.channels; ++c) {
                const int16_t sample = padded[(start + i) * setup.channels + c];
                if (planar)
                    reinterpret_cast<int16_t*>(frame->extended_data[c])[i] = sample;
                else
                    reinterpret_cast<int16_t*>(frame->data[0])[i * setup.channels + c] = sample;
            }
        }
        check(avcodec_send_frame(context, frame) == 0, "encode");
        av_frame_unref(frame);
        drain();
    }
    // A null frame marks the end of the input and makes the encoder release what it still holds;
    // without it the end of the signal would be missing.
    avcodec_send_frame(context, nullptr);
    drain();

    WaveFormatEx head{};
    head.wFormatTag = setup.formatTag;
    head.nChannels = setup.channels;
    head.nSamplesPerSec = setup.samplesPerSec;
    head.wBitsPerSample = bitsPerSampleFor(setup.formatTag);
    head.nBlockAlign = static_cast<uint16_t>(context->block_align > 0 ? context->block_align : 1);
    // A G.711 sample frame is one byte per channel.
    if (setup.formatTag == WAVE_FORMAT_MULAW || setup.formatTag == WAVE_FORMAT_ALAW)
        head.nBlockAlign = setup.channels;
    head.nAvgBytesPerSec = static_cast<uint32_t>(context->bit_rate / 8);
    // Must run before the context is freed, as the extra bytes may be copied out of it.
    audio.format = makeRecord(head, extraBytesFor(setup, *context));

    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return audio;
}

// Recovers the packets from the joined bytes: MP3 with libavcodec's parser, block codecs by their
// block size, and other formats in runs of whole sample frames.
std::vector<std::vector<uint8_t>> splitPackets(const EncodedAudio& audio) {
    std::vector<std::vector<uint8_t>> packets;
    const WaveFormatEx& format = *audio.format.get();
    if (format.wFormatTag == WAVE_FORMAT_MPEGLAYER3) {
        AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_MP3);
        AVCodecContext* context = avcodec_alloc_context3(nullptr);
        const uint8_t* data = audio.data.data();
        int left = static_cast<int>(audio.data.size());
        bool flushing = false;
        for (;;) {
            uint8_t* packet = nullptr;
            int packetBytes = 0;
            const int taken =
                av_parser_parse2(parser, context, &packet, &packetBytes, flushing ? nullptr : data,
                                 flushing ? 0 : left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (packetBytes > 0)
                packets.emplace_back(packet, packet + packetBytes);
            // The parser can hold a frame back until it sees what follows, so once the input is
            // used up it is called with no data until it returns nothing more.
            if (flushing && packetBytes == 0)
                break;
            data += taken;
            left -= taken;
            flushing = left == 0;
        }
        avcodec_free_context(&context);
        av_parser_close(parser);
        return packets;
    }
    const bool blockCodec = format.wFormatTag == WAVE_FORMAT_ADPCM ||
                            format.wFormatTag == WAVE_FORMAT_IMA_ADPCM ||
                            format.wFormatTag == WAVE_FORMAT_GSM610;
    // The largest run of whole sample frames within 4096 bytes: an alignment of 6 gives 682 x 6 =
    // 4092. An alignment above 4096 gives a single frame.
    const std::size_t packetBytes =
        blockCodec ? format.nBlockAlign
                   : std::max<std::size_t>(1, 4096 / format.nBlockAlign) * format.nBlockAlign;
    for (std::size_t start = 0; start + packetBytes <= audio.data.size(); start += packetBytes)
        packets.emplace_back(audio.data.begin() + start, audio.data.begin() + start + packetBytes);
    // The tail is kept down to its last whole sample frame. With 5000 bytes and an alignment of 6,
    // one packet of 4092 is followed by one of 906, and 2 bytes are dropped. For block codecs an
    // incomplete block is dropped entirely.
    if (!blockCodec && audio.data.size() % packetBytes >= format.nBlockAlign) {
        const std::size_t whole = audio.data.size() / format.nBlockAlign * format.nBlockAlign;
        packets.emplace_back(audio.data.begin() + audio.data.size() / packetBytes * packetBytes,
                             audio.data.begin() + whole);
    }
    return packets;
}

DirectDecoder::DirectDecoder(const WaveFormatEx& format) {
    const AVCodec* codec = avcodec_find_decoder(codecFor(format));
    check(codec != nullptr, "no decoder");
    context_ = avcodec_alloc_context3(codec);
    // The packets carry raw codec data, so the stream's layout is told to the decoder before it is
    // opened. The extra bytes of the format are not passed on.
    av_channel_layout_default(&context_->ch_layout, format.nChannels);
    context_->sample_rate = static_cast<int>(format.nSamplesPerSec);
    context_->block_align = format.nBlockAlign;
    context_->bits_per_coded_sample = format.wBitsPerSample;
    check(avcodec_open2(context_, codec, nullptr) == 0, "cannot open decoder");
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
}

DirectDecoder::~DirectDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&context_);
}

void DirectDecoder::decode(const std::vector<uint8_t>& packet,
                           const std::function<void(const AVFrame&)>& onFrame) {
    // The packet only borrows the caller's bytes, which must outlive this call.
    packet_->data = const_cast<uint8_t*>(packet.data());
    packet_->size = static_cast<int>(packet.size());
    // A packet the decoder refuses is skipped without an error and yields no frames, so the caller
    // sees it only as missing output.
    if (avcodec_send_packet(context_, packet_) < 0)
        return;
    while (avcodec_receive_frame(context_, frame_) == 0) {
        // An empty callback is allowed: the packet is still decoded and its frames are discarded.
        if (onFrame)
            onFrame(*frame_);
        av_frame_unref(frame_);
    }
}

// One decoder takes all packets in order, because an MP3 frame may need data from the frames
// before it.
std::vector<int16_t> decodeDirect(const EncodedAudio& audio) {
    DirectDecoder decoder(*audio.format.get());
    std::vector<int16_t> out;
    for (const auto& packet : splitPackets(audio))
        decoder.decode(packet, [&out](const AVFrame& frame) { appendS16(frame, out); });
    return out;
}

// Feeds the data through one stream in pieces of at most chunkBytes, carrying what is not consumed
// to the next conversion. The failure field holds the first result that was not Ok; samples
// gathered before it are kept. A destBytes of 0 means the size the stream asks for.
ManagerDecoding decodeThroughManager(CodecManager& manager, const WaveFormatEx& format,
                                     const std::vector<uint8_t>& data, uint32_t chunkBytes,
                                     uint32_t sourceBufferBytes, uint32_t destBytes) {
    ManagerDecoding decoding;
    const WaveFormatEx* source = &format;
    WaveFormatEx pcm{};
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    decoding.failure = manager.formatSuggest(source, &pcm, sizeof pcm, CODEC_SUGGEST_FORMATTAG);
    if (decoding.failure != CodecResult::Ok)
        return decoding;
    CodecStreamHandle stream{};
    decoding.failure = manager.streamOpen(&stream, source, &pcm, 0);
    if (decoding.failure != CodecResult::Ok)
        return decoding;
    uint32_t bound = 0;
    decoding.failure = manager.streamSize(stream, sourceBufferBytes, &bound, CODEC_SIZE_SOURCE);
    if (decoding.failure != CodecResult::Ok) {
        manager.streamClose(stream, 0);
        return decoding;
    }
    const uint32_t destLength = destBytes > 0 ? destBytes : bound;
    constexpr uint32_t kGuardBytes = 64;
    constexpr uint8_t kGuard = 0xA5;
    std::vector<uint8_t> sourceBuffer(sourceBufferBytes);
    // The header is told only destLength, so a changed byte in the guard area shows a write past
    // the end even when the reported byte count looks right.
    std::vector<uint8_t> destBuffer(destLength + kGuardBytes, kGuard);

    CodecStreamHeader header;
    header.source = sourceBuffer.data();
    header.sourceBytes = sourceBufferBytes;
    header.dest = destBuffer.data();
    header.destBytes = destLength;
    decoding.failure = manager.streamPrepareHeader(stream, &header, 0);

    std::size_t offset = 0;
    uint32_t carried = 0;
    while (decoding.failure == CodecResult::Ok) {
        // Limited by the chunk, the free room and the data left. With a 4096-byte buffer and 300
        // bytes carried over, at most 3796 new bytes fit.
        const uint32_t fresh = static_cast<uint32_t>(
            std::min<std::size_t>({chunkBytes, sourceBufferBytes - carried, data.size() - offset}));
        std::memcpy(sourceBuffer.data() + carried, data.data() + offset, fresh);
        offset += fresh;
        header.sourceBytes = carried + fresh;
        decoding.failure = manager.streamConvert(stream, &header, CODEC_CONVERT_BLOCKALIGN);
        if (decoding.failure != CodecResult::Ok)
            break;
        if (header.destBytesUsed > header.destBytes ||
            std::any_of(destBuffer.begin() + destLength, destBuffer.end(),
                        [](uint8_t b) { return b != kGuard; }))
            decoding.destOverrun = true;
        // Compares the output with the size promised for this turn's input, which may be much less
        // than the full buffer the destination was sized for.
        uint32_t sizeOfInput = 0;
        if (manager.streamSize(stream, header.sourceBytes, &sizeOfInput, CODEC_SIZE_SOURCE) ==
                CodecResult::Ok &&
            header.destBytesUsed > sizeOfInput)
            decoding.boundExceeded = true;
        const auto* out = reinterpret_cast<const int16_t*>(destBuffer.data());
        decoding.samples.insert(decoding.samples.end(), out, out + header.destBytesUsed / 2);
        carried = header.sourceBytes - header.sourceBytesUsed;
        // The ranges can overlap, hence memmove. If 3762 of 4096 bytes were used, the last 334
        // move to the front and the next piece is added after them.
        std::memmove(sourceBuffer.data(), sourceBuffer.data() + header.sourceBytesUsed, carried);
        // Running out of data is not enough to stop: a small destination can leave whole frames
        // waiting, and these are converted in further turns without fresh input. The loop ends
        // when a turn neither adds nor consumes anything. No end flag is given, so an incomplete
        // last frame stays undecoded.
        if (fresh == 0 && header.sourceBytesUsed == 0)
            break;
    }
    // The loop shortened the source length; the header is unprepared with the lengths it was
    // prepared with.
    header.sourceBytes = sourceBufferBytes;
    header.destBytes = destLength;
    // Unpreparing and closing run even after a failure, but their results are recorded only if
    // nothing failed earlier.
    if (CodecResult unprepared = manager.streamUnprepareHeader(stream, &header, 0);
        decoding.failure == CodecResult::Ok)
        decoding.failure = unprepared;
    if (CodecResult closed = manager.streamClose(stream, 0); decoding.failure == CodecResult::Ok)
        decoding.failure = closed;
    return decoding;
}

// Tries each delay of the decoded signal from 0 to maxLagFrames and keeps the one with the highest
// correlation. Correlation ignores loudness while the signal-to-noise ratio does not: a perfect
// copy at half amplitude has a correlation of 1 but only about 6 dB.
Likeness compareSignals(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded,
                        uint16_t channels, int maxLagFrames) {
    Likeness best;
    // Below any possible correlation, so the first lag compared is always taken; it stays -2 if
    // the signals share no frames.
    best.correlation = -2;
    const int originalFrames = static_cast<int>(original.size() / channels);
    const int decodedFrames = static_cast<int>(decoded.size() / channels);
    for (int lag = 0; lag <= maxLagFrames; ++lag) {
        // The overlap only shrinks as the lag grows, so the search can stop once it is empty.
        const int frames = std::min(originalFrames, decodedFrames - lag);
        if (frames <= 0)
            break;
        double cross = 0, originalEnergy = 0, decodedEnergy = 0, errorEnergy = 0;
        for (int i = 0; i < frames * channels; ++i) {
            const double a = original[i];
            // The lag counts frames, so it is multiplied by the channels to keep left compared
            // with left.
            const double b = decoded[i + lag * channels];
            cross += a * b;
            originalEnergy += a * a;
            decodedEnergy += b * b;
            errorEnergy += (a - b) * (a - b);
        }
        // The small term prevents a division by zero: a silent signal gets a correlation of 0.
        const double correlation = cross / std::sqrt(originalEnergy * decodedEnergy + 1e-9);
        // On a tie the smaller lag stays.
        if (correlation > best.correlation) {
            best.lagFrames = lag;
            best.correlation = correlation;
            best.snrDb = 10 * std::log10(originalEnergy / (errorEnergy + 1e-9));
        }
    }
    return best;
}

} // namespace cantrevo::testing
