// Writers of the sound formats: RIFF WAVE and Creative voice samples, XMIDI
// tunes, the sound kit's driver files and its INI files. Header-only, so
// that the tests build their own small files with the same writers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace soundfmt {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutBig32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}
inline void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

// RIFF WAVE, PCM: 8-bit samples are unsigned, 16-bit signed.
inline Bytes WaveFile(int rate, int bits, int channels, const std::vector<int16_t>& samples) {
    Bytes data;
    for (int16_t s : samples) {
        if (bits == 8) data.push_back(static_cast<uint8_t>((s >> 8) + 128));
        else Put16(data, static_cast<uint16_t>(s));
    }
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, static_cast<uint32_t>(36 + data.size() + (data.size() & 1)));
    PutText(b, "WAVE");
    PutText(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    PutText(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

// Creative voice file: one block of 8-bit unsigned mono sound data.
inline Bytes VoiceFile(int rate, const Bytes& pcm) {
    Bytes b;
    PutText(b, "Creative Voice File\x1A");
    Put16(b, 26);                        // header size
    Put16(b, 0x010A);                    // version 1.10
    Put16(b, static_cast<uint16_t>(~0x010A + 0x1234));
    const uint32_t length = static_cast<uint32_t>(pcm.size() + 2);
    b.push_back(1);
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(static_cast<uint8_t>(length >> 8));
    b.push_back(static_cast<uint8_t>(length >> 16));
    b.push_back(static_cast<uint8_t>(256 - 1000000 / rate));  // time constant
    b.push_back(0);                                            // 8-bit PCM
    b.insert(b.end(), pcm.begin(), pcm.end());
    b.push_back(0);                      // end block
    return b;
}

// One XMIDI event stream: delays are runs of bytes below 80h that add up;
// a note-on carries its duration; FFh 2Fh ends the stream.
class XmidiTrack {
public:
    XmidiTrack& Wait(uint32_t ticks) {
        for (; ticks > 0x7F; ticks -= 0x7F) bytes.push_back(0x7F);
        if (ticks > 0) bytes.push_back(static_cast<uint8_t>(ticks));
        return *this;
    }
    XmidiTrack& Note(int channel, int key, int velocity, uint32_t duration) {
        bytes.push_back(static_cast<uint8_t>(0x90 | channel));
        bytes.push_back(static_cast<uint8_t>(key));
        bytes.push_back(static_cast<uint8_t>(velocity));
        Number(duration);
        return *this;
    }
    XmidiTrack& Control(int channel, int controller, int value) {
        bytes.push_back(static_cast<uint8_t>(0xB0 | channel));
        bytes.push_back(static_cast<uint8_t>(controller));
        bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    XmidiTrack& Program(int channel, int program) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | channel));
        bytes.push_back(static_cast<uint8_t>(program));
        return *this;
    }
    XmidiTrack& End() {
        bytes.insert(bytes.end(), {0xFF, 0x2F, 0x00});
        return *this;
    }
    Bytes bytes;

private:
    void Number(uint32_t v) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(v & 0x7F);
            v >>= 7;
        } while (v != 0);
        while (n > 1) bytes.push_back(groups[--n] | 0x80);
        bytes.push_back(groups[0]);
    }
};

inline void PutChunk(Bytes& b, const char* id, const Bytes& body) {
    PutText(b, id);
    PutBig32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// FORM XDIR (INFO: the sequence count), then CAT XMID of one FORM XMID per
// sequence, each holding its EVNT chunk. The count word sits at byte 20.
inline Bytes XmidiFile(const std::vector<Bytes>& sequences) {
    Bytes info;
    Put16(info, static_cast<uint32_t>(sequences.size()));
    Bytes xdir;
    PutText(xdir, "XDIR");
    PutChunk(xdir, "INFO", info);
    Bytes cat;
    PutText(cat, "XMID");
    for (const Bytes& events : sequences) {
        Bytes form;
        PutText(form, "XMID");
        PutChunk(form, "EVNT", events);
        PutChunk(cat, "FORM", form);
    }
    Bytes b;
    PutChunk(b, "FORM", xdir);
    PutChunk(b, "CAT ", cat);
    return b;
}

// The sound kit's driver file: the signature of its kind ("AIL3DIG" or
// "AIL3MDI" and 1Ah), header version 112h, a real-mode far pointer to the
// default I/O table (filled in when the kit installs the driver), the count
// of default I/O configurations and the table's offset in the file, the
// music driver type (0 General MIDI), the card the driver drives at byte 22
// (0 none, 1 the digital card, 2 the MIDI port), the description at byte
// 186, and the table of 24-byte I/O settings from byte 250.
struct DriverIo {
    int16_t port, irq, dma8, dma16;
};
inline constexpr uint32_t kDriverDescription = 186;
inline constexpr uint32_t kDriverCard = 22;
inline constexpr uint32_t kDriverTable = 250;
enum DriverCardByte : uint8_t { kNoCard = 0, kDigitalCard = 1, kMidiPort = 2 };

inline Bytes DriverFile(bool music, uint16_t type, const char* description, const std::vector<DriverIo>& defaults,
                        uint8_t card = kNoCard) {
    Bytes b(kDriverTable, 0);
    std::memcpy(b.data(), music ? "AIL3MDI\x1A" : "AIL3DIG\x1A", 8);
    b[8] = 0x12;
    b[9] = 0x01;
    b[16] = static_cast<uint8_t>(defaults.size());
    b[18] = static_cast<uint8_t>(kDriverTable);
    b[19] = static_cast<uint8_t>(kDriverTable >> 8);
    b[20] = static_cast<uint8_t>(type);
    b[21] = static_cast<uint8_t>(type >> 8);
    b[kDriverCard] = card;
    std::strncpy(reinterpret_cast<char*>(b.data() + kDriverDescription), description, 63);
    for (const DriverIo& io : defaults) {
        Put16(b, static_cast<uint16_t>(io.port));
        Put16(b, static_cast<uint16_t>(io.irq));
        Put16(b, static_cast<uint16_t>(io.dma8));
        Put16(b, static_cast<uint16_t>(io.dma16));
        for (int i = 0; i < 4; ++i) Put32(b, 0xFFFFFFFFu);
    }
    return b;
}

// A driver settings file as the sound configuration writes it.
inline std::string DriverIni(const std::string& device, const std::string& driver, int port, int irq, int dma8,
                             int dma16) {
    char io[32];
    if (port == -1) std::snprintf(io, sizeof io, "-1");
    else std::snprintf(io, sizeof io, "%Xh", static_cast<unsigned>(port));
    return ";\r\n;Miles Design Audio Interface Library V3.04 of 6-Mar-96\r\n;\r\n\r\n"
           "DEVICE      " + device + "\r\nDRIVER      " + driver + "\r\nIO_ADDR     " + io +
           "\r\nIRQ         " + std::to_string(irq) + "\r\nDMA_8_BIT   " + std::to_string(dma8) +
           "\r\nDMA_16_BIT  " + std::to_string(dma16) + "\r\n";
}

}  // namespace soundfmt
