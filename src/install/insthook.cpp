// The install program's stand-ins for the game's world caches. The install
// program draws no world, so they hold nothing: the out-of-memory path
// learns that nothing was freed and moves on, and an allocation that the
// file cache cannot make room for ends instead of being retried for ever.
#include "H/polyren.h"
#include "H/purge.h"
#include "general/frametim.h"
#include "install/firstsht.h"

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
PolygonRenderer g_PolygonRenderer;

void PolygonRenderer::FreeBuffer() {}

namespace {
// The steps of a world tick: nothing in the install program polls it, and
// each step does nothing.
WorldTickSteps g_InstallTickSteps;
}  // namespace

void InitInstallHooks() {
    g_LandscapeStreamer = LandscapeStreamer{};
    g_ShapeManager = ShapeManager{};
    g_ImageMapCache = ImageMapCache{};
    g_PolygonRenderer = PolygonRenderer{};
    SetWorldTickSteps(&g_InstallTickSteps);
}
