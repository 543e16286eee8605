// XMIDI files and their sequencer.
#include "platform/xmidi.h"

#include <cstring>

#include "platform/soundkit.h"

namespace platform {
namespace {

// Reads the four bytes at p as one big-endian number, as IFF chunk lengths are stored; the caller
// must make sure four bytes are there.
uint32_t Big32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool Is(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The chunk at `pos` of [0, end): its id, and the offset and length of its body.
bool Chunk(const uint8_t* file, size_t pos, size_t end, size_t* body, size_t* length) {
    // A chunk header takes 8 bytes (4 of id, 4 of length); a header that does not fit before end
    // ends any walk over chunks.
    if (pos + 8 > end) return false;
    *body = pos + 8;
    *length = Big32(file + pos + 4);
    // A length running past end is cut to what is left. Example: end 100, body 40, stored length
    // 200 gives 60, so a truncated file reads as a short last chunk.
    if (*length > end - *body) *length = end - *body;
    return true;
}

// Odd bodies are followed by one pad byte. Example: body 10, length 5 gives 16.
size_t Next(size_t body, size_t length) { return body + length + (length & 1); }

// The EVNT chunk of one FORM XMID whose body (after "XMID") is [pos, end).
bool EventChunk(const uint8_t* file, size_t pos, size_t end, const uint8_t** events, size_t* length) {
    size_t body = 0, len = 0;
    for (; Chunk(file, pos, end, &body, &len); pos = Next(body, len)) {
        if (Is(file + pos, "EVNT")) {
            *events = file + body;
            *length = len;
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindXmidiSequence(const uint8_t* file, size_t size, int number, const uint8_t** events,
                       size_t* length, std::string* error) {
    *error = "Not an XMIDI file";
    size_t body = 0, len = 0;
    // The file must open with a FORM chunk whose body holds at least its 4-byte type id.
    if (file == nullptr || number < 0 || !Chunk(file, 0, size, &body, &len) || len < 4 ||
        !Is(file, "FORM"))
        return false;
    if (Is(file + body, "XMID")) {  // a file of one sequence
        if (number != 0) {
            *error = "No such sequence";
            return false;
        }
        // body + 4 skips the "XMID" type id, so the walk starts at the form's first inner chunk.
        return EventChunk(file, body + 4, body + len, events, length);
    }
    if (!Is(file + body, "XDIR")) return false;
    // The XDIR form's contents are not read; sequences are counted in the CAT that must follow it.
    size_t pos = Next(body, len);
    if (!Chunk(file, pos, size, &body, &len) || len < 4 || !Is(file + pos, "CAT ") ||
        !Is(file + body, "XMID"))
        return false;
    const size_t end = body + len;
    int index = 0;
    size_t form = 0, formLength = 0;
    for (pos = body + 4; Chunk(file, pos, end, &form, &formLength); pos = Next(form, formLength)) {
        // Chunks that are not FORM XMID are skipped without being counted, so number counts XMID
        // forms only.
        if (!Is(file + pos, "FORM") || formLength < 4 || !Is(file + form, "XMID")) continue;
        // Example: number 2 matches the third FORM XMID in the CAT.
        if (index++ == number) {
            if (EventChunk(file, form + 4, form + formLength, events, length)) return true;
            *error = "Sequence without events";
            return false;
        }
    }
    *error = "No such sequence";
    return false;
}

// Clears all mutes and rewinds, yet leaves the sequencer ended: nothing plays until a later
// Rewind.
void XmidiSequencer::Load(const uint8_t* events, size_t length) {
    events_ = events;
    length_ = length;
    muted_ = 0;
    Rewind();
    ended_ = true;
}

void XmidiSequencer::Rewind() {
    pos_ = 0;
    delay_ = 0;
    ended_ = events_ == nullptr;
    noteCount_ = 0;
    loopCount_ = 0;
}

bool XmidiSequencer::Byte(uint8_t* b) {
    if (pos_ >= length_) return false;
    *b = events_[pos_++];
    return true;
}

// Seven bits per byte, high bit set meaning more follow. Example: 81h 00h gives 128. Running out
// of data also fails.
bool XmidiSequencer::Number(uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b;
        if (!Byte(&b)) return false;
        *v = (*v << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) return true;
    }
    return false;  // longer than four bytes: not a number of this format
}

bool XmidiSequencer::Tick(XmidiListener& out) {
    if (ended_) return false;
    // Each sounding note counts down one tick; a finished note is replaced by the last one, so i
    // stays put after a removal.
    for (int i = 0; i < noteCount_;) {
        if (--notes_[i].ticks == 0) {
            Note n = notes_[i];
            notes_[i] = notes_[--noteCount_];
            out.Message(static_cast<uint8_t>(0x80 | n.channel), n.key, 0);
            // The listener may have ended or restarted the sequence, so the current state is
            // returned as it now stands.
            if (!out.Alive()) return !ended_;
        } else {
            ++i;
        }
    }
    // An event that set delay 3 lets events run again three ticks later, when the count reaches 0.
    if (delay_ > 0) --delay_;
    // Running out of budget or data, or reaching a bad event, ends the stream and silences every
    // note still tracked.
    for (int budget = kMaxEventsPerTick; delay_ == 0 && !ended_; --budget) {
        if (budget == 0 || !Event(out)) {
            NotesOff(out);
            ended_ = true;
            break;
        }
        if (!out.Alive()) break;
    }
    return !ended_;
}

// One event; false at the end of the stream (or where it stops making sense).
bool XmidiSequencer::Event(XmidiListener& out) {
    uint8_t status;
    if (!Byte(&status)) return false;
    if (status < 0x80) {
        // Consecutive delay bytes add up. Example: 7Fh 7Fh 10h waits 270 ticks. A total of 0 lets
        // the next event run in the same tick.
        uint32_t sum = status;
        while (pos_ < length_ && events_[pos_] < 0x80) sum += events_[pos_++];
        delay_ = sum;
        return true;
    }
    uint8_t d1 = 0, d2 = 0;
    switch (status & 0xF0) {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
            if (!Byte(&d1) || !Byte(&d2)) return false;
            break;
        case 0xC0: case 0xD0:
            if (!Byte(&d1)) return false;
            break;
        default: {  // system exclusive and meta events
            uint8_t type = 0;
            if (status == 0xFF && !Byte(&type)) return false;
            if (status != 0xF0 && status != 0xF7 && status != 0xFF) return false;
            uint32_t size;
            // A size reaching past the data ends the stream instead of skipping beyond it.
            if (!Number(&size) || size > length_ - pos_) return false;
            pos_ += size;
            return !(status == 0xFF && type == 0x2F);
        }
    }
    // A data byte with its high bit set means the stream is out of step, so it ends there.
    if ((d1 | d2) & 0x80) return false;
    if ((status & 0xF0) == 0x90) {
        uint32_t duration;
        if (!Number(&duration)) return false;
        const uint8_t channel = status & 0x0F;
        // The note's bytes are consumed either way; a velocity of 0 or a muted channel means it is
        // neither sounded nor tracked.
        if (d2 == 0 || Muted(channel)) return true;
        if (noteCount_ == kMaxNotes) return true;  // no room: the note is not played
        notes_[noteCount_++] = {channel, d1, duration == 0 ? 1u : duration};
        out.Message(status, d1, d2);
        return true;
    }
    ChannelMessage(status, d1, d2, out);
    return true;
}

void XmidiSequencer::ChannelMessage(uint8_t status, uint8_t d1, uint8_t d2, XmidiListener& out) {
    if ((status & 0xF0) != 0xB0) {
        out.Message(status, d1, d2);
        return;
    }
    const int channel = status & 0x0F;
    switch (d1) {
        case kXmidiForLoop:
            // The loop restarts just after this controller; a fifth nested loop is ignored.
            if (loopCount_ < kMaxLoops) loops_[loopCount_++] = {pos_, d2};
            break;
        case kXmidiNextLoop:
            if (loopCount_ == 0) break;
            // With a count of 3, the body is jumped back to twice and then popped, so it plays 3
            // times; a count of 0 always jumps back.
            if (Loop& l = loops_[loopCount_ - 1]; l.count == 0 || --l.count > 0) pos_ = l.start;
            else --loopCount_;
            break;
        case kXmidiTrigger: out.Trigger(channel, d2); break;
        case kXmidiChannelMute: MuteChannel(channel, d2 >= 64, out); break;
        default: out.Message(status, d1, d2); break;
    }
}

void XmidiSequencer::Control(uint8_t status, uint8_t data1, uint8_t data2, XmidiListener& out) {
    // Only stream notes carry a duration to end them, so note-ons from outside are dropped.
    if ((status & 0xF0) == 0x90) return;  // notes come only from the stream
    ChannelMessage(status, data1 & 0x7F, data2 & 0x7F, out);
}

void XmidiSequencer::MuteChannel(int channel, bool mute, XmidiListener& out) {
    if (!mute) {
        muted_ = static_cast<uint16_t>(muted_ & ~(1u << channel));
        return;
    }
    // Muting also sends a note-off for every tracked note on that channel; unmuting only clears
    // the bit.
    muted_ = static_cast<uint16_t>(muted_ | (1u << channel));
    for (int i = 0; i < noteCount_;) {
        if (notes_[i].channel == channel) {
            out.Message(static_cast<uint8_t>(0x80 | channel), notes_[i].key, 0);
            notes_[i] = notes_[--noteCount_];
        } else {
            ++i;
        }
    }
}

void XmidiSequencer::NotesOff(XmidiListener& out) {
    while (noteCount_ > 0) {
        const Note& n = notes_[--noteCount_];
        out.Message(static_cast<uint8_t>(0x80 | n.channel), n.key, 0);
    }
}

}  // namespace platform
