// The landscape block cache as the out-of-memory path sees it. It is empty
// until the landscape is built: nothing is loaded into it yet, so there is
// nothing to give back.
#include "H/purge.h"

bool LandscapeStreamer::PurgeBlocks(bool) { return false; }

// The level-image requests come with the image cache; until then there is
// nothing to hold busy or to serve.
void LandscapeStreamer::SetBusy(bool) {}
void LandscapeStreamer::ServeLevelRequests() {}
