// The transient manager: the short-lived items of a flight (smoke, fire,
// debris, bullets, bombs, wrecks). Only its reset and the live counts exist
// so far; the creation, kill list and thinning of transients come with the
// transient items themselves.
#pragma once
#include <cstdint>

class TransientItem;

// The class-wide count of live transient items: raised by every transient
// construction, cleared by TransientManager::Reset.
extern int32_t g_TransientItemCount;

class TransientManager {
public:
    // Empties the kill list and clears the live counts (the world's items
    // are about to be deleted together).
    void Reset();

    TransientItem* killList = nullptr;
    int32_t liveCount = 0;  // transients created and not yet killed
};

extern TransientManager g_TransientManager;
