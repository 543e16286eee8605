// The transient manager.
#include "3d/transite.h"

int32_t g_TransientItemCount = 0;
TransientManager g_TransientManager;

void TransientManager::Reset() {
    killList = nullptr;
    liveCount = 0;
    g_TransientItemCount = 0;
}
