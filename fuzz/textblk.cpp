// Text block files: hostile bytes as block 0x01 and as the UID name list
// (block 0x2E), read through every kind of text request.
#include "fuzz/harness.h"
#include "text/textref.h"

namespace {

void Ask(TextRef ref) {
    TextManager& t = *g_TextManager;
    fuzz::Survive([&] { t.GetString(ref); });
    fuzz::Survive([&] { t.FreeDynamic(t.Snip0(ref)); });
    fuzz::Survive([&] { t.FreeDynamic(t.Snip1(ref, 0x0100)); });
    fuzz::Survive([&] { t.FreeDynamic(t.Snip2(ref, 0x0100, 0x0101)); });
    fuzz::Survive([&] { t.FreeDynamic(t.ListText(ref, 1)); });
    fuzz::Survive([&] { t.ListRef(ref, 2); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    fuzz::WithoutScreen();  // text requests draw nothing
    DoneTextModule();
    fuzz::Offer(0x7101 + 0x01, data, size);
    fuzz::Offer(0x7101 + 0x2E, data, size);
    InitTextModule();
    for (TextRef ref : {0x0100, 0x0101, 0x0107, 0x01FF}) Ask(ref);
    for (uint16_t uid : {0x0000, 0x0123, 0x0FFF}) fuzz::Survive([&] { g_TextManager->FreeDynamic(g_TextManager->UidText(uid)); });
    DoneTextModule();
    return 0;
}
