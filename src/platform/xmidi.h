// XMIDI sequences: an IFF file (FORM XDIR with the sequence count, then a
// CAT of FORM XMID, each with its EVNT chunk) and the sequencer that plays
// one event stream at 120 ticks a second.
//
// Event stream: bytes below 80h are delays, summed while they last; channel
// messages as in MIDI but without running status, and a note-on carries its
// duration as a variable-length number after the velocity (no note-off
// follows; a duration of 0 counts as 1); F0h/F7h system exclusive and FFh
// meta events carry a variable-length size; meta event 2Fh ends the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kXmidiTicksPerSecond = 120;

// The event stream of sequence `number` (from 0); false with a reason when
// the file has no such sequence or is not an XMIDI file.
bool FindXmidiSequence(const uint8_t* file, size_t size, int number, const uint8_t** events,
                       size_t* length, std::string* error);

class XmidiListener {
public:
    virtual ~XmidiListener() = default;
    virtual void Message(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    virtual void Trigger(int channel, int value) = 0;
    // False once the sequence was ended or restarted by what a message or a
    // trigger set off: the tick stops there.
    virtual bool Alive() = 0;
};

class XmidiSequencer {
public:
    static constexpr int kMaxNotes = 128;
    static constexpr int kMaxLoops = 4;
    // Events one tick may take; a stream that loops without ever waiting
    // ends there instead of hanging the machine.
    static constexpr int kMaxEventsPerTick = 4096;

    void Load(const uint8_t* events, size_t length);
    // Back to the start; channel mutes stay as they were set.
    void Rewind();
    // One tick: notes that are over end, then the events that are due.
    // False once the stream has ended.
    bool Tick(XmidiListener& out);
    void NotesOff(XmidiListener& out);
    // A channel message from outside the stream (the kit's voice messages):
    // the controllers the sequencer keeps act here too.
    void Control(uint8_t status, uint8_t data1, uint8_t data2, XmidiListener& out);
    bool Muted(int channel) const { return (muted_ >> channel) & 1; }
    bool Loaded() const { return events_ != nullptr; }

private:
    struct Note {
        uint8_t channel, key;
        uint32_t ticks;
    };
    struct Loop {
        size_t start;
        int count;  // 0: forever
    };
    bool Byte(uint8_t* b);
    bool Number(uint32_t* v);
    bool Event(XmidiListener& out);
    void ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2, XmidiListener& out);
    void MuteChannel(int channel, bool mute, XmidiListener& out);

    const uint8_t* events_ = nullptr;
    size_t length_ = 0;
    size_t pos_ = 0;
    uint32_t delay_ = 0;
    bool ended_ = true;
    uint16_t muted_ = 0;
    Note notes_[kMaxNotes];
    int noteCount_ = 0;
    Loop loops_[kMaxLoops];
    int loopCount_ = 0;
};

}  // namespace platform
