// The world's caches as the out-of-memory path sees them. They are the
// empty caches of the world until it is built: nothing is loaded into
// them yet, so there is nothing to give back.
#include "H/purge.h"

LandscapeStreamer g_LandscapeStreamer;
ShapeManager g_ShapeManager;
ImageMapCache g_ImageMapCache;

bool LandscapeStreamer::PurgeBlocks(bool) { return false; }
void ShapeManager::FreeAll() {}
void ImageMapCache::FreeAll() {}
const uint8_t* ImageMapCache::GetImageMap(int32_t, int32_t) { return nullptr; }
