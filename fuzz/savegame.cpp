// Saved games: hostile bytes read as a whole saved-game file.
#include <memory>

#include "bfields/career.h"
#include "bfields/savegame.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    auto record = std::make_unique<CareerRecord>();
    fuzz::Survive([&] { ReadSavedGame(data, size, *record); });
    return 0;
}
