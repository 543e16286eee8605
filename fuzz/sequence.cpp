// Sequences and equates: hostile bytes as a block of sequences run by the
// convlist interpreter, and as a sequence of text references handed to it
// directly (over the demo's texts and the game's equate tables).
#include <vector>

#include "bfields/equates.h"
#include "fuzz/harness.h"
#include "text/textref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    DoneTextModule();
    InitEquatesModule();
    fuzz::Offer(0x7101 + 0x20, data, size);
    InitTextModule();
    TextManager& t = *g_TextManager;
    for (TextRef ref : {0x2000, 0x2001, 0x2005, 0x20FF})
        fuzz::Survive([&] { t.FreeDynamic(t.BuildText(ref)); });
    std::vector<TextRef> sequence;
    for (size_t i = 0; i + 1 < size && sequence.size() < 64; i += 2)
        sequence.push_back(static_cast<TextRef>(data[i] | (data[i + 1] << 8)));
    sequence.push_back(kNoText);
    fuzz::Survive([&] {
        const TextRef* cursor = sequence.data();
        t.FreeDynamic(t.RunSequence(cursor));
    });
    DoneTextModule();
    // Each input reads its texts afresh: what this one cached goes, as a
    // long run's cache otherwise fills the machine's memory until an
    // allocation of the fuzzer's own between inputs meets the memory report.
    fuzz::DropFiles();
    return 0;
}
