// XMIDI tunes: hostile bytes searched for their sequences, each played
// through the sequencer for a bounded number of ticks.
#include <string>

#include "fuzz/harness.h"
#include "platform/xmidi.h"

namespace {

struct Quiet : platform::XmidiListener {
    void Message(uint8_t, uint8_t, uint8_t) override {}
    void Trigger(int, int) override {}
    bool Alive() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Quiet quiet;
    for (int number = 0; number < 3; ++number) {
        const uint8_t* events = nullptr;
        size_t length = 0;
        std::string error;
        if (!platform::FindXmidiSequence(data, size, number, &events, &length, &error)) continue;
        platform::XmidiSequencer sequencer;
        sequencer.Load(events, length);
        for (int tick = 0; tick < 2000 && sequencer.Tick(quiet); ++tick) {
        }
        sequencer.NotesOff(quiet);
    }
    return 0;
}
