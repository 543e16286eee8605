// The demo data set's sound files.
#include "databuild/sounds.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "databuild/soundfmt.h"

namespace databuild {
namespace {

using soundfmt::Bytes;
using soundfmt::XmidiTrack;

// Every generated sample uses this rate: Waveform turns milliseconds into frames with it, and
// SampleFile passes it to both file writers.
constexpr int kSampleRate = 11025;
// The file number under which ReadSamples stores the slot list of volumes and names, after all
// sample files.
constexpr uint16_t kNameList = 0x7461;
// Sample numbers map to slots by subtracting this, so the accepted numbers run from kFirstSample
// to kFirstSample + 139.
constexpr uint16_t kFirstSample = 0x7401;
constexpr int kSampleSlots = 140;
constexpr int kBar = 120;          // ticks: one second
// 30 ticks; Layer, OneOff and the motifs lay their notes out in these steps.
constexpr int kBeat = kBar / 4;
// Controller numbers passed to XmidiTrack::Control: trigger points in every bar, and the pair that
// opens and closes the loop in Layer.
constexpr int kTrigger = 119;
constexpr int kForLoop = 116;
constexpr int kNextLoop = 117;
constexpr double kPi = 3.14159265358979323846;

// The lines of a description without comments and blank lines, each with
// its line number.
std::vector<std::pair<int, std::string>> Lines(const std::string& text) {
    // Lines keeps only the lines that hold something, but still with their own numbers, so error
    // messages point into the description file.
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(text);
    std::string line;
    // n counts every line read, skipped ones too, starting at 1.
    for (int n = 1; std::getline(in, line); ++n) {
        // A '#' anywhere starts a comment, so no name or word in a description can hold one.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // Lines of only spaces, tabs or carriage returns (CRLF files) are dropped.
        if (line.find_first_not_of(" \t\r") != std::string::npos) lines.emplace_back(n, line);
    }
    return lines;
}

bool Fail(std::string* error, const char* file, int line, const std::string& why) {
    *error = std::string(file) + " line " + std::to_string(line) + ": " + why;
    return false;
}

std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// --- Samples ----------------------------------------------------------------------

std::vector<int16_t> Waveform(const std::string& kind, int pitch, int ms) {
    // Integer arithmetic: 250 ms gives 11025 * 250 / 1000 = 2756 frames.
    const int frames = kSampleRate * ms / 1000;
    std::vector<int16_t> s(static_cast<size_t>(frames));
    // A fixed seed makes every build give the same noise, and so the same files; the generator
    // advances once per frame even for the tone and hum kinds.
    uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        noise = noise * 1103515245u + 12345u;
        // Takes 15 bits (0 to 32767) and maps them onto -1 up to just below 1.
        const double white = static_cast<double>((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
        double v = 0;
        if (kind == "tone") {
            // The decay leaves about 5% of the starting amplitude after one second.
            v = std::sin(2 * kPi * pitch * t) * std::exp(-3.0 * t);
        } else if (kind == "hum") {  // loops: whole periods, no envelope
            v = 0.6 * std::sin(2 * kPi * pitch * t) + 0.3 * std::sin(4 * kPi * pitch * t) +
                0.1 * std::sin(6 * kPi * pitch * t);
        } else if (kind == "noise") {
            v = 0.7 * white;
        } else {  // click
            v = white * std::exp(-25.0 * t);
        }
        // At most 1.0 in size for each kind (hum's parts add up to 0.6 + 0.3 + 0.1), so scaling by
        // 20000 stays inside int16_t. Any kind other than tone, hum or noise is made as a click.
        s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 20000));
    }
    return s;
}

Bytes SampleFile(const std::string& format, const std::vector<int16_t>& samples) {
    // Any format other than "WAVE" is written as a voice file; ReadSamples only lets "WAVE" and
    // "VOC" through.
    if (format == "WAVE") return soundfmt::WaveFile(kSampleRate, 16, 1, samples);
    Bytes pcm;
    // Voice data is 8-bit unsigned: the top byte of each sample plus 128, so 20000 becomes 78 +
    // 128 = 206 and 0 becomes 128.
    for (int16_t v : samples) pcm.push_back(static_cast<uint8_t>((v >> 8) + 128));
    return soundfmt::VoiceFile(kSampleRate, pcm);
}

// --- Tunes -------------------------------------------------------------------------

XmidiTrack Start(int program, int channel) {
    XmidiTrack t;
    // Each track opens with a program change and channel volume (controller 7) set to 100.
    t.Program(channel, program).Control(channel, 7, 100);
    return t;
}

// A background layer: loops for ever; each bar carries the trigger points.
Bytes Layer(int program, int key, int bars) {
    XmidiTrack t = Start(program, 0);
    // The loop start comes before the first bar and the loop end after the last bar, so all bars
    // repeat together.
    t.Control(0, kForLoop, 0);
    const int chord[4] = {0, 4, 7, 12};
    for (int bar = 0; bar < bars; ++bar) {
        // Every fourth bar moves the chord up five semitones: with key 48, bar 3 plays 53, 57, 60
        // and 65.
        const int root = key + (bar % 4 == 3 ? 5 : 0);
        // Each bar takes 120 ticks: triggers fall at ticks 0, 20 and 40, and the four chord notes
        // start at 0, 30, 60 and 90. Each note lasts 28 ticks, so it ends before the next one
        // starts.
        t.Control(0, kTrigger, 127).Note(0, root + chord[0], 80, kBeat - 2).Wait(20);
        t.Control(0, kTrigger, 99 + bar % 3).Wait(kBeat - 20);
        t.Note(0, root + chord[1], 70, kBeat - 2).Wait(10);
        t.Control(0, kTrigger, 51 + bar % 7).Wait(kBeat - 10);
        t.Note(0, root + chord[2], 70, kBeat - 2).Wait(kBeat);
        t.Note(0, root + chord[3], 70, kBeat - 2).Wait(kBeat);
    }
    t.Control(0, kNextLoop, 127).End();
    return t.bytes;
}

Bytes Motif(int program, int key, int notes, int length, int variant) {
    XmidiTrack t = Start(program, 0);
    const int steps[8] = {0, 2, 4, 7, 9, 7, 4, 2};
    // Both the step and the pitch move with variant: with variant 2, note 0 uses steps[2] + 2,
    // which is key + 6.
    for (int i = 0; i < notes; ++i) t.Note(0, key + steps[(i + variant) % 8] + variant, 90, length - 2).Wait(length);
    t.End();
    return t.bytes;
}

// A one-off tune: a melody that ends; its bars start with a trigger point.
Bytes OneOff(int program, int key, int bars) {
    XmidiTrack t = Start(program, 0);
    const int steps[8] = {0, 4, 7, 4, 5, 9, 7, 2};
    for (int bar = 0; bar < bars; ++bar) {
        t.Control(0, kTrigger, 127);
        // The step index runs on across bars, so bar 1 starts at steps[4], which is key + 5.
        for (int beat = 0; beat < 4; ++beat) t.Note(0, key + steps[(bar * 4 + beat) % 8], 90, kBeat - 2).Wait(kBeat);
    }
    t.End();
    return t.bytes;
}

Bytes Tune(const std::string& kind, int program, int key, int bars, int sequences) {
    std::vector<Bytes> events;
    // One event list per sequence. Layers and one-offs repeat the same list, motifs use s as their
    // variant, and any unknown kind gives a one-off.
    for (int s = 0; s < sequences; ++s) {
        if (kind == "layer") events.push_back(Layer(program, key, bars));
        else if (kind == "stinger") events.push_back(Motif(program, key + 12, 4, kBeat / 2, s));
        else if (kind == "phrase") events.push_back(Motif(program, key, 4, kBeat, s));
        else events.push_back(OneOff(program, key, bars));
    }
    return soundfmt::XmidiFile(events);
}

}  // namespace

// A driver's own I/O configurations: "-" for none, else port (hex), IRQ
// and the two DMA channels separated by "/", configurations by ",".
bool ReadConfigurations(const std::string& text, std::vector<soundfmt::DriverIo>* out) {
    // "-" gives success with nothing added; an empty text reads no entries and so fails at the
    // end.
    if (text == "-") return true;
    std::istringstream in(text);
    for (std::string one; std::getline(in, one, ',');) {
        unsigned port = 0;
        int irq = 0, dma8 = 0, dma16 = 0;
        char a = 0, b = 0, c = 0;
        std::istringstream f(one);
        // For example "220/5/1/5" gives port 0x220, IRQ 5 and DMA channels 1 and 5. The port is
        // read as hex, the rest as decimal.
        f >> std::hex >> port >> std::dec >> a >> irq >> b >> dma8 >> c >> dma16;
        // A field that is missing or not a number, or a separator other than '/', rejects the
        // whole text.
        if (!f || a != '/' || b != '/' || c != '/') return false;
        out->push_back({static_cast<int16_t>(port), static_cast<int16_t>(irq), static_cast<int16_t>(dma8),
                        static_cast<int16_t>(dma16)});
    }
    return !out->empty();
}

bool SoundSet::Read(const std::filesystem::path& dataFolder, DirTree* tree, std::string* error) {
    // Stored before the readers run, because ReadConfig reads "text" sources relative to it.
    dataFolder_ = dataFolder;
    std::string samples, tunes, config;
    // Each step runs only if the one before succeeded; the first failure stops the chain and
    // leaves its message in *error.
    return ReadTextFile(dataFolder / "sounds.txt", &samples, error) && ReadSamples(samples, tree, error) &&
           ReadTextFile(dataFolder / "tunes.txt", &tunes, error) && ReadTunes(tunes, tree, error) &&
           ReadTextFile(dataFolder / "soundcfg.txt", &config, error) && ReadConfig(config, tree, error);
}

bool SoundSet::ReadSamples(const std::string& text, DirTree* tree, std::string* error) {
    // Slots with no line keep volume 0 and the name "-" in the list.
    std::vector<int> volumes(kSampleSlots, 0);
    std::vector<std::string> names(kSampleSlots, "-");
    for (const auto& [n, line] : Lines(text)) {
        std::istringstream in(line);
        unsigned number = 0;
        std::string name, format, wave;
        int pitch = 0, ms = 0, volume = 0;
        in >> std::hex >> number >> std::dec >> name >> format;
        // For example, number 7405 gives slot 4. Numbers below 7401 come out negative and are
        // rejected.
        const int slot = static_cast<int>(number) - kFirstSample;
        if (!in || slot < 0 || slot >= kSampleSlots) return Fail(error, "sounds.txt", n, "not a sample number");
        // A later line with the same number replaces the name given earlier.
        tree->names[static_cast<uint16_t>(number)] = name;
        names[static_cast<size_t>(slot)] = name;
        // A LIST line only names its slot. It makes no sample file and keeps volume 0.
        if (format == "LIST") continue;
        in >> wave >> pitch >> ms >> volume;
        // The length must be 1 to 10000 ms and the volume 0 to 32767; the pitch is not checked.
        if (!in || (format != "WAVE" && format != "VOC") || ms <= 0 || ms > 10000 || volume < 0 || volume > 32767)
            return Fail(error, "sounds.txt", n, "format, waveform, pitch, length and own volume expected");
        volumes[static_cast<size_t>(slot)] = volume;
        files_.push_back({static_cast<uint16_t>(number), AsString(SampleFile(format, Waveform(wave, pitch, ms)))});
    }
    // A count line, then one "volume name" line per slot, each ending in CRLF; an unused slot
    // reads "0 -".
    std::string list = std::to_string(kSampleSlots) + "\r\n";
    for (int slot = 0; slot < kSampleSlots; ++slot)
        list += std::to_string(volumes[static_cast<size_t>(slot)]) + " " + names[static_cast<size_t>(slot)] + "\r\n";
    files_.push_back({kNameList, list});
    return true;
}

bool SoundSet::ReadTunes(const std::string& text, DirTree* tree, std::string* error) {
    for (const auto& [n, line] : Lines(text)) {
        std::istringstream in(line);
        unsigned number = 0;
        std::string name, kind;
        int program = 0, key = 0, bars = 0, sequences = 0;
        in >> std::hex >> number >> std::dec >> name >> kind >> program >> key >> bars >> sequences;
        // The kind is not checked here; Tune makes a one-off from any kind it does not know.
        if (!in || program < 0 || program > 127 || key < 12 || key > 100 || bars < 1 || bars > 64 ||
            sequences < 1 || sequences > 32)
            return Fail(error, "tunes.txt", n, "number, name, class, program, key, bars and sequences expected");
        tree->names[static_cast<uint16_t>(number)] = name;
        files_.push_back({static_cast<uint16_t>(number), AsString(Tune(kind, program, key, bars, sequences))});
    }
    return true;
}

bool SoundSet::ReadConfig(const std::string& text, DirTree* tree, std::string* error) {
    for (const auto& [n, line] : Lines(text)) {
        std::istringstream in(line);
        unsigned number = 0;
        std::string name, kind;
        in >> std::hex >> number >> std::dec >> name >> kind;
        if (!in) return Fail(error, "soundcfg.txt", n, "number, name and kind expected");
        // The name is recorded for every kind, so a "name" line names a number without making a
        // file.
        tree->names[static_cast<uint16_t>(number)] = name;
        std::string rest;
        if (kind == "driver") {
            std::string which, card, configs;
            int type = 0;
            in >> which >> type >> card >> configs;
            // Whatever is left of the line, minus leading blanks, is the description. If the line
            // ends right after the configurations, the stream fails, so a description is required.
            std::getline(in >> std::ws, rest);
            std::vector<soundfmt::DriverIo> defaults;
            const std::map<std::string, uint8_t> cards = {
                {"none", soundfmt::kNoCard}, {"digital", soundfmt::kDigitalCard}, {"midi", soundfmt::kMidiPort}};
            // Rejects a driver line if its fields are missing, the role is neither digital nor
            // music, the card is unknown, or ReadConfigurations finds no valid configuration.
            if (!in || (which != "digital" && which != "music") || cards.count(card) == 0 ||
                !ReadConfigurations(configs, &defaults))
                return Fail(error, "soundcfg.txt", n,
                            "digital or music, type, card, configurations and description expected");
            files_.push_back({static_cast<uint16_t>(number),
                              AsString(soundfmt::DriverFile(which == "music", static_cast<uint16_t>(type),
                                                            rest.c_str(), defaults, cards.at(card)))});
        } else if (kind == "text") {
            std::string source, text;
            in >> source;
            // The file is copied as it is. If it cannot be read, ReadTextFile's message stays in
            // *error.
            if (!in || !ReadTextFile(dataFolder_ / source, &text, error)) return false;
            files_.push_back({static_cast<uint16_t>(number), text});
        } else if (kind == "ini") {
            std::string driver;
            unsigned port = 0;
            int irq = 0, dma8 = 0, dma16 = 0;
            in >> driver >> std::hex >> port >> std::dec >> irq >> dma8 >> dma16;
            std::getline(in >> std::ws, rest);
            if (!in) return Fail(error, "soundcfg.txt", n, "driver, port, IRQ, DMA channels and device expected");
            files_.push_back({static_cast<uint16_t>(number),
                              soundfmt::DriverIni(rest, driver, static_cast<int>(port), irq, dma8, dma16)});
        } else if (kind != "name") {
            return Fail(error, "soundcfg.txt", n, "kind is driver, text, ini or name");
        }
    }
    return true;
}

bool SoundSet::Write(const DirTree& tree, const std::filesystem::path& out, std::string* error) const {
    // Files are written in the order the readers added them, stopping at the first failed write.
    for (const File& f : files_)
        if (!tree.WriteFile(out, f.number, f.bytes, error)) return false;
    return true;
}

}  // namespace databuild
