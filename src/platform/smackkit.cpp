// The video kit: Smacker files decoded with libavformat and libavcodec,
// timed on the machine's clock, their sound played through the sound kit.
#include "platform/smackkit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/dos.h"
#include "platform/hostlib.h"
#include "platform/kitstate.h"
#include "platform/machine.h"
#include "platform/soundkit.h"

namespace {

using platform::Nanos;

// Byte offsets into the file header that ReadLayout reads, and the masks it applies to what it
// reads there.
constexpr uint32_t kHeaderBytes = 104;
constexpr uint32_t kFramesOffset = 12;
constexpr uint32_t kRateOffset = 16;
constexpr uint32_t kFlagsOffset = 20;
constexpr uint32_t kTreeSizeOffset = 52;
constexpr uint32_t kTrackRatesOffset = 72;
// This bit of the header flags adds one stored frame beyond the header's count.
constexpr uint32_t kRingFrame = 0x01;
// The low two bits of each frame-size entry are cleared before the sizes are added up.
constexpr uint32_t kFrameSizeMask = ~3u;
// The bit of a frame's kind byte that TakeFrame reports as PaletteChanged.
constexpr uint8_t kPaletteKind = 0x01;
constexpr int kTracks = 7;
// Only the low 24 bits of a track's entry are used as its sample rate; PrepareSound reads the
// channel count from the byte above them.
constexpr uint32_t kRateMask = 0xFFFFFF;
// Bounds of what the kit plays: a frame's side, the frames of a file, the
// sound kept (16-bit values), the read buffer.
constexpr uint32_t kLargestSide = 2048;
constexpr uint32_t kMostFrames = 0xFFFF;
constexpr size_t kMostSoundValues = size_t{8} << 20;
constexpr uint32_t kSmallestBuffer = 4096;
constexpr uint32_t kLargestBuffer = 1u << 20;
// Marks "no track chosen" in SmkPlayer::track and in the summary.
constexpr uint32_t kNoTrack = 0xFFFFFFFF;
constexpr int kWaveHeader = 44;

SmkAllocHook g_alloc = nullptr;
SmkFreeHook g_free = nullptr;
// The message of the last failure, returned by SMK_last_error until the next failure replaces it.
std::string g_error;

void* Alloc(size_t bytes) {
    // Zero and anything that does not fit the hooks' 32-bit size give null.
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
    if (g_alloc != nullptr) return g_alloc(static_cast<uint32_t>(bytes));
    return ::operator new(bytes, std::nothrow);
}

void Free(void* block) {
    if (block == nullptr) return;
    // Frees through the free hook when one is set, otherwise through operator delete.
    if (g_free != nullptr) g_free(block);
    else ::operator delete(block);
}

bool Fail(const char* why) {
    // Fail returns false so that callers can write `return Fail(...)` and `ok || Fail(...)`.
    g_error = why;
    return false;
}

// Reads a 32-bit value stored least significant byte first.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// What the kit reads of the header itself: sizes, timing, the tables.
struct Layout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;      // as the header counts them
    uint32_t stored = 0;      // with the ring frame
    Nanos period = 0;
    const uint8_t* kinds = nullptr;
    uint32_t trackRates[kTracks] = {};
};

// Checks that the header, the tables, the trees and every frame lie
// inside the file.
bool ReadLayout(const uint8_t* file, size_t size, Layout* l) {
    // At least the full header and one of the two signatures are required.
    if (size < kHeaderBytes || (std::memcmp(file, "SMK2", 4) != 0 && std::memcmp(file, "SMK4", 4) != 0))
        return Fail("Not a Smacker file");
    l->width = Get32(file + 4);
    l->height = Get32(file + 8);
    l->frames = Get32(file + kFramesOffset);
    const int32_t rate = static_cast<int32_t>(Get32(file + kRateOffset));
    if (l->width == 0 || l->height == 0 || l->width > kLargestSide || l->height > kLargestSide)
        return Fail("Unsupported frame size");
    if (l->frames == 0 || l->frames > kMostFrames) return Fail("Unsupported frame count");
    // A positive rate counts milliseconds per frame (66 gives 66 ms), a negative one units of 10
    // µs (-6667 gives 66.67 ms), and zero means a tenth of a second.
    if (rate > 0) l->period = static_cast<Nanos>(rate) * 1000000;
    else if (rate < 0) l->period = -static_cast<Nanos>(rate) * 10000;
    else l->period = platform::kSecond / 10;
    // Both bounds allow a period of at most 1000 seconds: 1,000,000 ms, or 100,000,000 × 10 µs.
    if (rate > 1000000 || rate < -100000000) return Fail("Unsupported frame rate");
    l->stored = l->frames + ((Get32(file + kFlagsOffset) & kRingFrame) != 0 ? 1 : 0);
    for (int t = 0; t < kTracks; ++t) l->trackRates[t] = Get32(file + kTrackRatesOffset + 4 * t) & kRateMask;
    // Each stored frame has a 4-byte size and a 1-byte kind, then come the trees: 10 frames with
    // 1000 bytes of trees need 104 + 50 + 1000 = 1154 bytes. Computed in 64 bits so that no sum
    // wraps.
    uint64_t end = kHeaderBytes + uint64_t{5} * l->stored + Get32(file + kTreeSizeOffset);
    // The size table is known to lie inside the file before the loop reads it.
    if (end > size) return Fail("The file is truncated");
    for (uint32_t n = 0; n < l->stored; ++n) end += Get32(file + kHeaderBytes + 4 * n) & kFrameSizeMask;
    if (end > size) return Fail("The file is truncated");
    // The kind bytes follow the size table, one per stored frame.
    l->kinds = file + kHeaderBytes + 4 * l->stored;
    return true;
}

// --- The host's decoder --------------------------------------------------------

// The libav routines the kit calls, bound when the first video opens (the
// host's libavformat, with the libavcodec and libavutil it needs).
#define BRV_VIDEO_CALLS(X)                                                                              \
    X(av_find_input_format) X(av_frame_alloc) X(av_frame_free) X(av_free) X(av_freep)                  \
    X(av_get_packed_sample_fmt) X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free)  \
    X(av_packet_unref) X(av_read_frame) X(av_sample_fmt_is_planar) X(avcodec_alloc_context3)           \
    X(avcodec_find_decoder) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context)  \
    X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_alloc_context) X(avformat_close_input)  \
    X(avformat_open_input) X(avio_alloc_context) X(avio_context_free)

struct VideoCalls {
    BRV_VIDEO_CALLS(BRV_HOST_CALL)
};
VideoCalls g_av;

// True once every routine is bound; a host without the library has no
// videos (each open fails, naming it).
bool BindVideoLibrary() {
    // Binding is tried once; a failure is cached, and later opens do not retry.
    static const bool bound = BRV_BIND_HOST_CALLS(BRV_VIDEO_CALLS, BRV_VIDEO_LIBRARY, g_av);
    return bound;
}

// --- Decoding ----------------------------------------------------------------------

struct Decoder {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;        // the current video frame
    AVFrame* sound = nullptr;
    int videoStream = -1;
    int audioStream = -1;
};

int ReadFile(void* opaque, uint8_t* buffer, int size) {
    Decoder& d = *static_cast<Decoder*>(opaque);
    // Copies as much as remains, up to the size asked for; a negative size counts as zero, and
    // nothing left reports end of file.
    const size_t n = std::min(static_cast<size_t>(std::max(size, 0)), d.size - d.pos);
    if (n == 0) return AVERROR_EOF;
    std::memcpy(buffer, d.data + d.pos, n);
    d.pos += n;
    return static_cast<int>(n);
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
    Decoder& d = *static_cast<Decoder*>(opaque);
    // AVSEEK_SIZE asks for the total length.
    if (whence == AVSEEK_SIZE) return static_cast<int64_t>(d.size);
    int64_t base = 0;
    // The mask drops flag bits such as AVSEEK_FORCE from whence; SEEK_SET keeps base 0.
    if ((whence & 3) == SEEK_CUR) base = static_cast<int64_t>(d.pos);
    else if ((whence & 3) == SEEK_END) base = static_cast<int64_t>(d.size);
    const int64_t to = base + offset;
    // A target before the start or past the end fails and leaves pos unchanged.
    if (to < 0 || to > static_cast<int64_t>(d.size)) return -1;
    d.pos = static_cast<size_t>(to);
    return to;
}

AVCodecContext* OpenCodec(const AVStream* stream) {
    const AVCodec* codec = g_av.avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* c = g_av.avcodec_alloc_context3(codec);
    if (c == nullptr) return nullptr;
    // avcodec_free_context leaves c null, so a failed setup or open returns null.
    if (g_av.avcodec_parameters_to_context(c, stream->codecpar) < 0 || g_av.avcodec_open2(c, codec, nullptr) < 0)
        g_av.avcodec_free_context(&c);
    return c;
}

void Close(Decoder& d) {
    g_av.avcodec_free_context(&d.video);
    g_av.avcodec_free_context(&d.audio);
    g_av.avformat_close_input(&d.format);
    // avio_context_free does not free the I/O buffer, so it is freed first, through the context,
    // which may hold a buffer that libav replaced.
    if (d.io != nullptr) g_av.av_freep(&d.io->buffer);
    g_av.avio_context_free(&d.io);
    g_av.av_packet_free(&d.packet);
    g_av.av_frame_free(&d.frame);
    g_av.av_frame_free(&d.sound);
    // The stream indices are not reset; Rewind assigns a fresh Decoder after closing.
    d.pos = 0;
}

// Opens the demuxer over the file in memory, the video decoder, and the
// audio decoder of audio stream `audioStream` (-1 none).
bool Open(Decoder& d, const uint8_t* data, size_t size, uint32_t buffer, int audioStream) {
    d.data = data;
    d.size = size;
    d.pos = 0;
    auto* ioBuffer = static_cast<uint8_t*>(g_av.av_malloc(buffer));
    if (ioBuffer != nullptr)
        d.io = g_av.avio_alloc_context(ioBuffer, static_cast<int>(buffer), 0, &d, ReadFile, nullptr, SeekFile);
    if (d.io == nullptr) {
        g_av.av_free(ioBuffer);
        return Fail("Out of memory");
    }
    d.format = g_av.avformat_alloc_context();
    // Whatever was set up before a failure stays in d; the caller frees it with Close.
    if (d.format == nullptr) return Fail("Out of memory");
    d.format->pb = d.io;
    // The custom-I/O flag keeps avformat_close_input from closing the I/O context, which Close
    // frees itself.
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The Smacker demuxer is named outright: nothing is probed and no URL is opened.
    if (g_av.avformat_open_input(&d.format, nullptr, g_av.av_find_input_format("smk"), nullptr) < 0) {
        d.format = nullptr;  // freed by the failed open
        return Fail("Not a Smacker file");
    }
    // The first video stream is the one played; any later one is ignored.
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        if (d.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && d.videoStream < 0)
            d.videoStream = static_cast<int>(i);
    if (d.videoStream < 0) return Fail("No video stream");
    d.video = OpenCodec(d.format->streams[d.videoStream]);
    if (d.video == nullptr) return Fail("The video cannot be decoded");
    // An index outside the file's streams, as well as -1, opens no audio decoder.
    if (audioStream >= 0 && audioStream < static_cast<int>(d.format->nb_streams)) {
        d.audio = OpenCodec(d.format->streams[audioStream]);
        if (d.audio == nullptr) return Fail("The sound cannot be decoded");
        d.audioStream = audioStream;
    }
    d.packet = g_av.av_packet_alloc();
    d.frame = g_av.av_frame_alloc();
    d.sound = g_av.av_frame_alloc();
    if (d.packet == nullptr || d.frame == nullptr || d.sound == nullptr) return Fail("Out of memory");
    return true;
}

// Decodes the video packet in hand into the current frame.
bool DecodeVideo(Decoder& d) {
    // Each video packet must give exactly one frame at once: send, then receive.
    if (g_av.avcodec_send_packet(d.video, d.packet) < 0 || g_av.avcodec_receive_frame(d.video, d.frame) < 0)
        return Fail("A frame cannot be decoded");
    // Only palettized frames are accepted, with the palette in data[1], which TakeFrame reads.
    if (d.frame->format != AV_PIX_FMT_PAL8 || d.frame->data[1] == nullptr) return Fail("A frame cannot be decoded");
    return true;
}

// Reads on to the next video packet and decodes it; audio packets pass.
bool NextVideoFrame(Decoder& d) {
    // Packets of other streams are read and dropped until a video packet comes; each packet is
    // unreferenced whether or not it was decoded.
    for (;;) {
        if (g_av.av_read_frame(d.format, d.packet) < 0) return Fail("The file ends early");
        const bool video = d.packet->stream_index == d.videoStream;
        const bool ok = !video || DecodeVideo(d);
        g_av.av_packet_unref(d.packet);
        if (video) return ok;
    }
}

// One decoded sound frame as signed 16-bit values, interleaved.
int16_t SampleValue(const AVFrame* f, int channel, int index) {
    const int channels = f->ch_layout.nb_channels;
    const auto format = static_cast<AVSampleFormat>(f->format);
    const bool planar = g_av.av_sample_fmt_is_planar(format) != 0;
    // Planar formats keep one plane per channel, indexed by sample; packed ones interleave all
    // channels in plane 0.
    const uint8_t* plane = f->extended_data[planar ? channel : 0];
    const int at = planar ? index : index * channels + channel;
    switch (g_av.av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        // Unsigned 8-bit is centred on 128 and scaled: 200 gives 72 × 256 = 18432.
        return static_cast<int16_t>((plane[at] - 128) * 256);
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(plane)[at];
    case AV_SAMPLE_FMT_S32:
        // 32-bit values keep their top 16 bits.
        return static_cast<int16_t>(reinterpret_cast<const int32_t*>(plane)[at] >> 16);
    case AV_SAMPLE_FMT_FLT:
        // Floating values are clamped to -1..1 and scaled by 32767: 0.5 gives 16383. Any other
        // format gives silence.
        return static_cast<int16_t>(std::clamp(reinterpret_cast<const float*>(plane)[at], -1.0f, 1.0f) * 32767);
    case AV_SAMPLE_FMT_DBL:
        return static_cast<int16_t>(std::clamp(reinterpret_cast<const double*>(plane)[at], -1.0, 1.0) * 32767);
    default:
        return 0;
    }
}

// --- The whole file, checked ------------------------------------------------------------

// The sound of one track, as a RIFF WAVE file for the sound kit.
struct Sound {
    // Points just past the 44-byte header, so the header and values form one block.
    int16_t* values = nullptr;   // within `wave`
    size_t count = 0;
    // room is the capacity of values; count values of it are filled.
    size_t room = 0;
    uint8_t* wave = nullptr;
    int rate = 0;
    int channels = 0;
};

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// A 44-byte PCM header: chunk size 36 plus the data, then channels, rate, bytes per second and
// block size; 22050 Hz stereo gives 88200 bytes per second and 4 per block.
void WriteWaveHeader(Sound& s) {
    uint8_t* h = s.wave;
    const uint32_t data = static_cast<uint32_t>(s.count * 2);
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);
    Put16(h + 22, static_cast<uint32_t>(s.channels));
    Put32(h + 24, static_cast<uint32_t>(s.rate));
    Put32(h + 28, static_cast<uint32_t>(s.rate * s.channels * 2));
    Put16(h + 32, static_cast<uint32_t>(s.channels * 2));
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
}

void AddSound(Sound& s, const AVFrame* f) {
    const int channels = f->ch_layout.nb_channels;
    // A frame whose channel count differs from the track's is dropped whole.
    if (channels != s.channels) return;  // a track keeps its layout
    for (int i = 0; i < f->nb_samples; ++i)
        for (int c = 0; c < channels; ++c)
            if (s.count < s.room) s.values[s.count++] = SampleValue(f, c, i);
}

// Decodes every packet once: every frame must decode, the frame count must
// be the header's, and the chosen track's sound is collected.
bool CheckWhole(const uint8_t* file, size_t size, uint32_t buffer, const Layout& l, int audioStream, Sound* sound) {
    // This decoder is separate from the player's: it is opened, run to the end and closed here.
    Decoder d;
    bool ok = Open(d, file, size, buffer, audioStream);
    uint32_t frames = 0;
    while (ok) {
        const int r = g_av.av_read_frame(d.format, d.packet);
        // A clean end of file ends the pass; any other read error fails.
        if (r == AVERROR_EOF) break;
        if (r < 0) {
            ok = Fail("The file ends early");
            break;
        }
        if (d.packet->stream_index == d.videoStream) {
            ok = DecodeVideo(d);
            ++frames;
        } else if (d.packet->stream_index == d.audioStream && sound->wave != nullptr) {
            ok = g_av.avcodec_send_packet(d.audio, d.packet) >= 0 || Fail("The sound cannot be decoded");
            while (ok && g_av.avcodec_receive_frame(d.audio, d.sound) >= 0) AddSound(*sound, d.sound);
        }
        g_av.av_packet_unref(d.packet);
    }
    // The video packets counted must equal the stored frames, the ring frame included; too many
    // fails with the same message as too few.
    if (ok && frames != l.stored) ok = Fail("The file ends early");
    Close(d);
    return ok;
}

}  // namespace

// --- The player -------------------------------------------------------------------

struct SmkPlayer {
    // The whole file, owned by the player and freed in Destroy.
    uint8_t* file = nullptr;
    size_t size = 0;
    uint32_t buffer = 0;
    Layout layout;
    Decoder decoder;
    bool broken = false;         // the current frame did not decode
    bool started = false;        // the first frame of this pass has been shown
    // The clock time at which frame 0 of the current pass was finished.
    Nanos start = 0;
    // Frames finished over all passes; late counts those finished after the next frame was due.
    uint32_t shown = 0;
    uint32_t late = 0;
    uint32_t track = kNoTrack;
    Sound sound;
    AilSample* sample = nullptr;
    bool soundOn = false;
};

namespace {

// The current frame's palette and its palette flag.
void TakeFrame(SmkVideo* v) {
    SmkPlayer& p = *v->player;
    // The flag comes from the kind table even when the frame did not decode.
    v->PaletteChanged = (p.layout.kinds[v->FrameNum] & kPaletteKind) != 0 ? 1 : 0;
    // A broken frame leaves the palette as the previous frame set it.
    if (p.broken) return;
    const auto* colours = reinterpret_cast<const uint32_t*>(p.decoder.frame->data[1]);
    for (int i = 0; i < 256; ++i) {
        // Each palette entry holds red, green and blue in bits 16-23, 8-15 and 0-7; shifting right
        // by two gives 6-bit values: 255 becomes 63.
        v->Palette[3 * i] = static_cast<uint8_t>(((colours[i] >> 16) & 0xFF) >> 2);
        v->Palette[3 * i + 1] = static_cast<uint8_t>(((colours[i] >> 8) & 0xFF) >> 2);
        v->Palette[3 * i + 2] = static_cast<uint8_t>((colours[i] & 0xFF) >> 2);
    }
}

// From the start of the file again: the first frame decoded.
void Rewind(SmkVideo* v) {
    SmkPlayer& p = *v->player;
    // The decoder is reopened without audio: the sound was collected by CheckWhole. The fresh
    // Decoder{} also resets the stream indices that Close leaves.
    Close(p.decoder);
    p.decoder = Decoder{};
    p.broken = !Open(p.decoder, p.file, p.size, p.buffer, -1) || !NextVideoFrame(p.decoder);
    v->FrameNum = 0;
    // With started false, finishing frame 0 of the new pass resets the clock and starts the sound
    // again.
    p.started = false;
    TakeFrame(v);
}

bool ReadWholeFile(const char* dosPath, SmkPlayer& p) {
    // The path is opened through the machine's DOS.
    std::FILE* f = dosPath != nullptr ? platform::TheMachine().Dos().Open(dosPath, "rb") : nullptr;
    if (f == nullptr) return Fail("File not found");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // An empty file, one of 0x7FFFFFFF bytes or more, and a failed ftell are refused.
    bool ok = size > 0 && size < 0x7FFFFFFF;
    if (ok) {
        // On a failed read the buffer stays in p.file for Destroy to free.
        p.file = static_cast<uint8_t*>(Alloc(static_cast<size_t>(size)));
        p.size = static_cast<size_t>(size);
        ok = p.file != nullptr && std::fread(p.file, 1, p.size, f) == p.size;
    }
    std::fclose(f);
    return ok || Fail("The file cannot be read");
}

bool CopyImage(const void* image, uint32_t size, SmkPlayer& p) {
    // The image is copied, so the caller's memory is not used after the open.
    bool ok = image != nullptr && size > 0 && size < 0x7FFFFFFF;
    if (ok) {
        p.file = static_cast<uint8_t*>(Alloc(size));
        p.size = size;
        ok = p.file != nullptr;
        if (ok) std::memcpy(p.file, image, size);
    }
    return ok || Fail("The file cannot be read");
}

// The lowest track that the mask allows and the file has; its audio
// stream follows the video stream and the tracks before it.
void ChooseTrack(SmkPlayer& p, uint32_t trackMask, int* stream) {
    // Stream 0 is the video; each track with a non-zero rate before the chosen one takes the next
    // stream. With rates on tracks 0 and 2 and a mask allowing only track 2, track 0 takes stream
    // 1 and track 2 gets stream 2.
    int streams = 1;
    for (int t = 0; t < kTracks; ++t) {
        // When no present track matches the mask, track stays kNoTrack and the stream -1.
        if (p.layout.trackRates[t] == 0) continue;
        if ((trackMask & (kSmkFirstTrackBit << t)) != 0) {
            p.track = static_cast<uint32_t>(t);
            *stream = streams;
            return;
        }
        ++streams;
    }
}

bool PrepareSound(SmkPlayer& p) {
    const Layout& l = p.layout;
    const int rate = static_cast<int>(l.trackRates[p.track]);
    // Room for the length of the video and one second more.
    const __int128 lasting = static_cast<__int128>(l.stored) * l.period / 1000 * rate / 1000000 + rate;
    // Bit 4 of the top byte of the track's entry selects two channels.
    const int channels = (p.file[kTrackRatesOffset + 4 * p.track + 3] & 0x10) != 0 ? 2 : 1;
    // The room is capped at kMostSoundValues values, 16 MB.
    p.sound.room = static_cast<size_t>(std::min<__int128>(lasting * channels, kMostSoundValues));
    p.sound.rate = rate;
    p.sound.channels = channels;
    // One block: the header, then two bytes per value.
    p.sound.wave = static_cast<uint8_t*>(Alloc(kWaveHeader + p.sound.room * 2));
    if (p.sound.wave == nullptr) return Fail("Out of memory");
    p.sound.values = reinterpret_cast<int16_t*>(p.sound.wave + kWaveHeader);
    return true;
}

// Puts the decoded sound on a sample handle of the digital driver, if one
// is installed and has a handle to spare.
void AttachSound(SmkPlayer& p) {
    // No track, or a track that gave no values, leaves the video silent.
    if (p.sound.wave == nullptr || p.sound.count == 0) return;
    WriteWaveHeader(p.sound);
    AilDigDriver* driver = platform::InstalledDigitalDriver();
    p.sample = driver != nullptr ? AIL_allocate_sample_handle(driver) : nullptr;
    if (p.sample == nullptr) return;
    AIL_init_sample(p.sample);
    // The wave is sized by the values actually collected, not by the room.
    if (AIL_set_sample_file(p.sample, p.sound.wave, static_cast<uint32_t>(kWaveHeader + p.sound.count * 2), -1) == 0) {
        AIL_release_sample_handle(p.sample);
        p.sample = nullptr;
        return;
    }
    // The sound plays once per start.
    AIL_set_sample_loop_count(p.sample, 1);
    p.soundOn = true;
}

void Destroy(SmkVideo* v) {
    if (v == nullptr) return;
    SmkPlayer* p = v->player;
    if (p != nullptr) {
        Close(p->decoder);
        // The sample handle is released before the wave it plays from is freed.
        if (p->sample != nullptr) AIL_release_sample_handle(p->sample);
        Free(p->sound.wave);
        Free(p->file);
        // The player was built with placement new, so it is destroyed explicitly before its memory
        // goes back through Free.
        p->~SmkPlayer();
        Free(p);
    }
    Free(v);
}

}  // namespace

void SMK_set_memory_hooks(SmkAllocHook alloc, SmkFreeHook free) {
    // The hooks apply to every later Alloc and Free.
    g_alloc = alloc;
    g_free = free;
}

const char* SMK_last_error() { return g_error.c_str(); }

namespace {

// The file comes from its DOS path, or from memory when there is none.
SmkVideo* Open(const char* dosPath, const void* image, uint32_t size, uint32_t bufferSize, uint32_t trackMask) {
    if (!BindVideoLibrary()) {
        Fail("The host's video library is missing");
        return nullptr;
    }
    // libav's own log output is silenced.
    g_av.av_log_set_level(AV_LOG_QUIET);
    auto* v = static_cast<SmkVideo*>(Alloc(sizeof(SmkVideo)));
    void* room = Alloc(sizeof(SmkPlayer));
    if (v == nullptr || room == nullptr) {
        Free(v);
        Free(room);
        Fail("Out of memory");
        return nullptr;
    }
    // SmkVideo comes from raw memory, so every field starts at zero.
    std::memset(v, 0, sizeof *v);
    v->player = new (room) SmkPlayer();
    SmkPlayer& p = *v->player;
    // The read buffer size is clamped to 4096..1 MB: 0 becomes 4096.
    p.buffer = std::clamp(bufferSize, kSmallestBuffer, kLargestBuffer);
    int audioStream = -1;
    bool ok = (dosPath != nullptr ? ReadWholeFile(dosPath, p) : CopyImage(image, size, p)) &&
              ReadLayout(p.file, p.size, &p.layout);
    if (ok) ChooseTrack(p, trackMask, &audioStream);
    if (ok && p.track != kNoTrack) ok = PrepareSound(p);
    // The whole file is decoded once before playing, so a damaged file fails here rather than
    // during play.
    ok = ok && CheckWhole(p.file, p.size, p.buffer, p.layout, audioStream, &p.sound);
    if (!ok) {
        Destroy(v);
        return nullptr;
    }
    v->Width = p.layout.width;
    v->Height = p.layout.height;
    v->Frames = p.layout.frames;
    // Rewind decodes the first frame and sets its palette.
    Rewind(v);
    if (p.broken) {
        Destroy(v);
        return nullptr;
    }
    AttachSound(p);
    return v;
}

}  // namespace

SmkVideo* SMK_open(const char* dosPath, uint32_t flags, uint32_t bufferSize, uint32_t trackMask, uint32_t extra) {
    (void)flags;
    (void)extra;
    // A null path fails with "File not found"; flags and extra are not used.
    return dosPath != nullptr ? Open(dosPath, nullptr, 0, bufferSize, trackMask) : (Fail("File not found"), nullptr);
}

SmkVideo* SMK_open_image(const void* image, uint32_t size, uint32_t bufferSize, uint32_t trackMask) {
    return Open(nullptr, image, size, bufferSize, trackMask);
}

int32_t SMK_wait(SmkVideo* v) {
    // Until frame 0 of a pass has been finished there is no clock to wait for.
    if (v == nullptr || !v->player->started) return 0;
    const SmkPlayer& p = *v->player;
    // Frame n is due at start + n periods: with a period of 66.67 ms, frame 3 is due 200 ms after
    // the start, and 1 is returned before that.
    return platform::TheMachine().Now() < p.start + static_cast<Nanos>(v->FrameNum) * p.layout.period ? 1 : 0;
}

int32_t SMK_decompress(SmkVideo* v, uint8_t* buffer, uint32_t height, uint32_t pitch) {
    if (v == nullptr || buffer == nullptr) return 1;
    const SmkPlayer& p = *v->player;
    if (p.broken) return 1;
    const AVFrame* f = p.decoder.frame;
    // Rows and columns are clipped to the smallest of the buffer, the header's size and the
    // decoded frame; pitch also serves as the buffer's width.
    const uint32_t rows = std::min({height, v->Height, static_cast<uint32_t>(f->height)});
    const uint32_t columns = std::min({pitch, v->Width, static_cast<uint32_t>(f->width)});
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * pitch, f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0], columns);
    return 0;
}

void SMK_finish_frame(SmkVideo* v) {
    if (v == nullptr) return;
    SmkPlayer& p = *v->player;
    const Nanos now = platform::TheMachine().Now();
    // Frame 0 of every pass restarts the clock and the sound.
    if (v->FrameNum == 0) {
        p.started = true;
        p.start = now;
        if (p.soundOn && p.sample != nullptr) AIL_start_sample(p.sample);
    } else if (now >= p.start + static_cast<Nanos>(v->FrameNum + 1) * p.layout.period) {
        ++p.late;
    }
    ++p.shown;
}

void SMK_next_frame(SmkVideo* v) {
    if (v == nullptr) return;
    SmkPlayer& p = *v->player;
    // The pass ends at the header's frame count; the stored ring frame is never shown.
    if (v->FrameNum + 1 >= v->Frames) {
        Rewind(v);
        return;
    }
    ++v->FrameNum;
    // Once a frame fails, broken stays set until the next Rewind.
    p.broken = p.broken || !NextVideoFrame(p.decoder);
    TakeFrame(v);
}

void SMK_summary(SmkVideo* v, SmkSummary* s) {
    std::memset(s, 0, sizeof *s);
    if (v == nullptr) return;
    const SmkPlayer& p = *v->player;
    s->FramesShown = p.shown;
    // The period in microseconds; PlayTime counts milliseconds since frame 0 of the current pass.
    s->FramePeriod = static_cast<uint32_t>(p.layout.period / 1000);
    s->PlayTime = p.started ? static_cast<uint32_t>((platform::TheMachine().Now() - p.start) / 1000000) : 0;
    // A chosen track that got no sample handle reports kNoTrack.
    s->SoundTrack = p.sample != nullptr ? p.track : kNoTrack;
    s->FramesLate = p.late;
    s->SoundOn = p.soundOn ? 1 : 0;
}

void SMK_sound_off(SmkVideo* v) {
    if (v == nullptr) return;
    SmkPlayer& p = *v->player;
    // With soundOn false, finishing frame 0 of a later pass does not start the sound again.
    p.soundOn = false;
    if (p.sample != nullptr) AIL_end_sample(p.sample);
}

void SMK_close(SmkVideo* v) { Destroy(v); }
