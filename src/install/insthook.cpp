// The install program's stand-ins for the game's world caches. The install
// program draws no world, so they hold nothing: the out-of-memory path
// learns that nothing was freed and moves on, and an allocation that the
// file cache cannot make room for ends instead of being retried for ever.
#include "H/purge.h"

LandscapeStreamer g_LandscapeStreamer;
ShapeManager g_ShapeManager;
ImageMapCache g_ImageMapCache;

bool LandscapeStreamer::PurgeBlocks(bool) { return false; }
void ShapeManager::FreeAll() {}
void ImageMapCache::FreeAll() {}
const uint8_t* ImageMapCache::GetImageMap(int32_t, int32_t) { return nullptr; }
// The flight preload list names the shape parser; the install program
// preloads nothing, so it parses nothing.
void ShapeManager::FixupShape(uint8_t**, uint32_t*) {}

// Nor does it rasterise polygons: there is no work buffer to free.
#include "H/polyren.h"

PolygonRenderer g_PolygonRenderer;

void PolygonRenderer::FreeBuffer() {}
