// The landscape block cache as the out-of-memory path sees it. It is empty
// until the landscape is built: nothing is loaded into it yet, so there is
// nothing to give back.
#include "H/purge.h"

bool LandscapeStreamer::PurgeBlocks(bool) { return false; }

// The block window and the level-image requests come with the streamer's
// background reading; until then there is nothing to hold busy, to serve
// or to shut down.
void LandscapeStreamer::SetBusy(bool) {}
void LandscapeStreamer::ServeLevelRequests() {}
void LandscapeStreamer::Shutdown() {}
