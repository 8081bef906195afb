/*
 * Turns source data into 16-bit PCM through libavcodec, as a driver that the codec manager can
 * query and open. The driver object keeps no state: its calls read the source record anew into a
 * DecoderFormat, and open gives a stream its own copy of that together with a decoder context,
 * packet and frame. The stream cuts the source into packets by one of three framings, and each
 * goes through decodePacket, which sends it, collects the decoded frames and fills any shortfall
 * with silence. Output thus advances by the number of sample frames expected, even where the data
 * is damaged.
 */
#include "platform/codec/ffmpeg_codec_driver_p.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "platform/codec/ffmpeg_decoder_format_p.h"
#include "platform/codec/ffmpeg_s16_writer_p.h"

namespace cantrevo {

namespace {

// Runs of sample frames are decoded in packets of at most this many frames, so that a decoded frame
// stays small whatever the caller's buffer.
constexpr uint32_t kMaxPacketFrames = 16384;

CodecResult checkDecodedDest(const DecoderFormat& format, const WaveFormatEx& dest) {
    const WaveFormatEx pcm = decodedPcmFormat(format);
    // Another format is simply one this driver does not produce, but a matching format with the
    // wrong block alignment is a malformed record. The manager reports that InvalidParam in
    // preference to a NotPossible from other drivers.
    if (dest.wFormatTag != pcm.wFormatTag || dest.wBitsPerSample != pcm.wBitsPerSample ||
        dest.nChannels != pcm.nChannels || dest.nSamplesPerSec != pcm.nSamplesPerSec)
        return CodecResult::NotPossible;
    if (dest.nBlockAlign != pcm.nBlockAlign)
        return CodecResult::InvalidParam;
    return CodecResult::Ok;
}

// open must have returned Ok before data is converted or the stream reset, since both rely on what
// it allocates.
class FfmpegDecoderStream final : public CodecDriverStream {
public:
    explicit FfmpegDecoderStream(const DecoderFormat& format) : format_(format) {}
    ~FfmpegDecoderStream() override {
        // The FFmpeg free functions accept null pointers, so a stream whose open stopped halfway
        // is released here as well.
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }
    FfmpegDecoderStream(const FfmpegDecoderStream&) = delete;
    FfmpegDecoderStream& operator=(const FfmpegDecoderStream&) = delete;

    CodecResult open(const AVCodec* codec);

    uint64_t maxOutputBytes(uint32_t sourceBytes) const override {
        return maxDecodedBytes(format_, sourceBytes);
    }
    CodecResult convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest, uint32_t destBytes,
                        uint32_t& sourceBytesUsed, uint32_t& destBytesUsed) override;
    CodecResult finish(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest, uint32_t destBytes,
                       uint32_t& destBytesUsed) override;
    // Drops the decoder's history and held output but keeps its settings, so the stream goes on
    // without being opened again.
    void reset() override { avcodec_flush_buffers(context_); }

private:
    // Bytes of one decoded sample frame: a 16-bit sample per channel.
    uint32_t decodedFrameBytes() const { return 2u * format_.channels; }
    // Decodes the MPEG frames at source, for as long as their output fits; a frame that is not
    // complete yet is left over, unless the data ends with it, when it is decoded as far as it goes.
    CodecResult convertMp3Frames(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest,
                                 uint32_t destBytes, bool dataEnds, uint32_t& sourceBytesUsed,
                                 uint32_t& destBytesUsed);
    // Decodes one packet into exactly frames sample frames at dest. Where the decoder refuses the
    // packet or gives fewer frames, the rest is silence, so that what follows stays in step.
    CodecResult decodePacket(const uint8_t* data, uint32_t bytes, uint32_t frames, uint8_t* dest);
    CodecResult sendPacket();

    DecoderFormat format_;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    // The writer is looked up again only when a frame's sample format differs from this one. The
    // starting value matches no decoded frame, so the first frame triggers the lookup.
    AVSampleFormat writerFormat_ = AV_SAMPLE_FMT_NONE;
    S16Writer writer_ = nullptr;
};

CodecResult FfmpegDecoderStream::open(const AVCodec* codec) {
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (context_ == nullptr || packet_ == nullptr || frame_ == nullptr)
        return CodecResult::NoMemory;
    // These values come from the format record, because raw packets need not carry them, and have
    // to be in place before avcodec_open2, when the decoder may read them.
    av_channel_layout_default(&context_->ch_layout, format_.channels);
    context_->sample_rate = static_cast<int>(format_.samplesPerSec);
    context_->block_align = format_.blockAlign;
    context_->bits_per_coded_sample = format_.bitsPerCodedSample;
    const int opened = avcodec_open2(context_, codec, nullptr);
    if (opened == AVERROR(ENOMEM))
        return CodecResult::NoMemory;
    if (opened < 0)
        return CodecResult::NotPossible;
    return CodecResult::Ok;
}

CodecResult FfmpegDecoderStream::sendPacket() {
    int sent = avcodec_send_packet(context_, packet_);
    // EAGAIN means the decoder takes no input until its output has been read, so the packet was
    // not consumed and has to be sent again.
    if (sent == AVERROR(EAGAIN)) {
        // Output of an earlier packet the decoder still holds (after a damaged block) is dropped.
        while (avcodec_receive_frame(context_, frame_) == 0)
            av_frame_unref(frame_);
        sent = avcodec_send_packet(context_, packet_);
    }
    if (sent == AVERROR(ENOMEM))
        return CodecResult::NoMemory;
    return sent < 0 ? CodecResult::NotPossible : CodecResult::Ok;
}

CodecResult FfmpegDecoderStream::decodePacket(const uint8_t* data, uint32_t bytes, uint32_t frames,
                                              uint8_t* dest) {
    // packet_ only borrows the caller's bytes. It has no reference-counted buffer, so the decoder
    // copies what it keeps, and it does not write to the data, which is why the const can be cast
    // away. bytes must not be 0: an empty packet tells the decoder that the stream ends.
    packet_->data = const_cast<uint8_t*>(data);
    packet_->size = static_cast<int>(bytes);
    const uint32_t channels = format_.channels;
    auto* out = reinterpret_cast<int16_t*>(dest);
    uint32_t framesDone = 0;

    CodecResult sent = sendPacket();
    // Of the failures to send, only a memory shortage stops the conversion. A refused packet falls
    // through to the silence below and gives Ok, so one damaged block does not end the sound.
    if (sent == CodecResult::NoMemory)
        return sent;
    while (sent == CodecResult::Ok) {
        const int received = avcodec_receive_frame(context_, frame_);
        if (received == AVERROR(ENOMEM))
            return CodecResult::NoMemory;
        // Usually this is EAGAIN: the packet is used up and the decoder wants the next one. Other
        // errors end the packet the same way.
        if (received < 0)
            break;
        const auto sampleFormat = static_cast<AVSampleFormat>(frame_->format);
        if (sampleFormat != writerFormat_) {
            writer_ = s16WriterFor(sampleFormat);
            writerFormat_ = sampleFormat;
        }
        // A frame with another channel count, or one no writer handles, is dropped, and silence
        // takes its place.
        if (writer_ != nullptr && static_cast<uint32_t>(frame_->ch_layout.nb_channels) == channels) {
            const uint32_t taken = std::min(static_cast<uint32_t>(frame_->nb_samples), frames - framesDone);
            writer_(frame_->extended_data, taken, channels, out + std::size_t{framesDone} * channels);
            framesDone += taken;
        }
        av_frame_unref(frame_);
    }
    packet_->data = nullptr;
    packet_->size = 0;
    // If 1000 of 1152 stereo frames were decoded, the last 152 frames, 608 bytes, become zeros.
    std::memset(out + std::size_t{framesDone} * channels, 0,
                sizeof(int16_t) * (frames - framesDone) * channels);
    return CodecResult::Ok;
}

CodecResult FfmpegDecoderStream::convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest,
                                         uint32_t destBytes, uint32_t& sourceBytesUsed,
                                         uint32_t& destBytesUsed) {
    const uint32_t bytesPerFrame = decodedFrameBytes();
    uint32_t used = 0;
    uint32_t written = 0;
    CodecResult result = CodecResult::Ok;

    switch (format_.framing) {
    case DecoderFraming::SampleFrames: {
        // Whole frames only, limited by both buffers. With a block alignment of 2 and stereo
        // output, 50000 source bytes and 100000 bytes of room give 25000 frames, sent as packets
        // of 16384 and 8616.
        uint32_t frames = std::min(sourceBytes / format_.blockAlign, destBytes / bytesPerFrame);
        while (frames > 0 && result == CodecResult::Ok) {
            const uint32_t packetFrames = std::min(frames, kMaxPacketFrames);
            result =
                decodePacket(source + used, packetFrames * format_.blockAlign, packetFrames, dest + written);
            used += packetFrames * format_.blockAlign;
            written += packetFrames * bytesPerFrame;
            frames -= packetFrames;
        }
        break;
    }
    case DecoderFraming::Blocks: {
        const uint32_t blockOutputBytes = format_.framesPerBlock * bytesPerFrame;
        // Comparing what remains, rather than adding to used or written, cannot overflow. With
        // 1024-byte blocks and enough room, 2500 source bytes give two blocks and leave 452
        // unused.
        while (result == CodecResult::Ok && sourceBytes - used >= format_.blockAlign &&
               destBytes - written >= blockOutputBytes) {
            result = decodePacket(source + used, format_.blockAlign, format_.framesPerBlock, dest + written);
            used += format_.blockAlign;
            written += blockOutputBytes;
        }
        break;
    }
    case DecoderFraming::Mp3Frames:
        return convertMp3Frames(source, sourceBytes, dest, destBytes, false, sourceBytesUsed, destBytesUsed);
    }
    sourceBytesUsed = used;
    destBytesUsed = written;
    return result;
}

CodecResult FfmpegDecoderStream::finish(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest,
                                        uint32_t destBytes, uint32_t& destBytesUsed) {
    destBytesUsed = 0;
    // Blocks and sample frames cut short hold no whole sample; an MPEG frame cut short still does.
    if (format_.framing != DecoderFraming::Mp3Frames)
        return CodecResult::Ok;
    // The count is not passed on, as streamConvert marks the whole source as used after a
    // successful finish.
    uint32_t used = 0;
    return convertMp3Frames(source, sourceBytes, dest, destBytes, true, used, destBytesUsed);
}

CodecResult FfmpegDecoderStream::convertMp3Frames(const uint8_t* source, uint32_t sourceBytes, uint8_t* dest,
                                                  uint32_t destBytes, bool dataEnds,
                                                  uint32_t& sourceBytesUsed, uint32_t& destBytesUsed) {
    const uint32_t frameOutputBytes = format_.framesPerBlock * decodedFrameBytes();
    uint32_t used = 0;
    uint32_t written = 0;
    CodecResult result = CodecResult::Ok;
    // Bytes that begin no frame of this stream are skipped; a frame not yet complete is left for the
    // next conversion, as are up to 3 bytes that may begin a header.
    while (result == CodecResult::Ok && sourceBytes - used >= 4) {
        const uint32_t frameBytes = mp3FrameBytes(source + used, format_);
        if (frameBytes == 0) {
            ++used;
            continue;
        }
        const uint32_t available = sourceBytes - used;
        const bool complete = frameBytes <= available;
        // A frame is started only if its full output fits, so a short dest leaves it whole for the
        // next call. 1000 bytes of 417-byte frames yield two frames and leave 166; with dataEnds
        // those 166 are decoded too.
        if ((!complete && !dataEnds) || frameOutputBytes > destBytes - written)
            break;
        if (complete) {
            result = decodePacket(source + used, frameBytes, format_.framesPerBlock, dest + written);
            used += frameBytes;
        } else {
            // A last frame cut short, with the zero padding the decoder may read behind a packet.
            std::vector<uint8_t> lastFrame(available + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            std::memcpy(lastFrame.data(), source + used, available);
            // The size passed leaves out the padding. A full frame of output is still counted,
            // with silence for what could not be decoded.
            result = decodePacket(lastFrame.data(), available, format_.framesPerBlock, dest + written);
            used = sourceBytes;
        }
        written += frameOutputBytes;
    }
    sourceBytesUsed = used;
    destBytesUsed = written;
    return result;
}

class FfmpegCodecDriver final : public CodecDriver {
public:
    std::string_view name() const override { return "FFmpeg decoder"; }

    CodecResult suggest(const WaveFormatEx& source, WaveFormatEx& dest, uint32_t flags) const override {
        DecoderFormat format;
        if (CodecResult read = readSource(source, format); read != CodecResult::Ok)
            return read;
        const WaveFormatEx pcm = decodedPcmFormat(format);
        // The driver offers exactly one PCM format per source, so a field the caller fixed can
        // only be compared with it, not adapted. Fields without a flag are overwritten, whatever
        // they held.
        if ((flags & CODEC_SUGGEST_FORMATTAG) != 0 && dest.wFormatTag != pcm.wFormatTag)
            return CodecResult::NotPossible;
        if ((flags & CODEC_SUGGEST_CHANNELS) != 0 && dest.nChannels != pcm.nChannels)
            return CodecResult::NotPossible;
        if ((flags & CODEC_SUGGEST_SAMPLERATE) != 0 && dest.nSamplesPerSec != pcm.nSamplesPerSec)
            return CodecResult::NotPossible;
        if ((flags & CODEC_SUGGEST_BITSPERSAMPLE) != 0 && dest.wBitsPerSample != pcm.wBitsPerSample)
            return CodecResult::NotPossible;
        dest = pcm;
        return CodecResult::Ok;
    }

    CodecResult query(const WaveFormatEx& source, const WaveFormatEx& dest) const override {
        DecoderFormat format;
        if (CodecResult read = readSource(source, format); read != CodecResult::Ok)
            return read;
        return checkDecodedDest(format, dest);
    }

    CodecResult open(const WaveFormatEx& source, const WaveFormatEx& dest,
                     std::unique_ptr<CodecDriverStream>& stream) const override {
        DecoderFormat format;
        if (CodecResult read = readSource(source, format); read != CodecResult::Ok)
            return read;
        if (CodecResult checked = checkDecodedDest(format, dest); checked != CodecResult::Ok)
            return checked;
        // Held locally until the decoder is open: on failure its destructor frees what was
        // allocated, and stream stays as it was.
        auto decoder = std::make_unique<FfmpegDecoderStream>(format);
        if (CodecResult opened = decoder->open(avcodec_find_decoder(format.codecId));
            opened != CodecResult::Ok)
            return opened;
        stream = std::move(decoder);
        return CodecResult::Ok;
    }

private:
    static CodecResult readSource(const WaveFormatEx& source, DecoderFormat& format) {
        if (CodecResult read = readDecoderFormat(source, format); read != CodecResult::Ok)
            return read;
        // An FFmpeg build may lack the decoder for a format that was read successfully. Checking
        // here makes suggest and query refuse what open could not deliver, and lets open use the
        // lookup without testing for null.
        if (avcodec_find_decoder(format.codecId) == nullptr)
            return CodecResult::NotPossible;
        return CodecResult::Ok;
    }
};

} // namespace

std::unique_ptr<CodecDriver> makeFfmpegCodecDriver() {
    return std::make_unique<FfmpegCodecDriver>();
}

} // namespace cantrevo
