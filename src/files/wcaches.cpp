/*
 * Holds the caches the engine calls, falling back to one empty set so TheWorldCaches never yields
 * a null reference.
 */
#include "files/wcaches.h"

namespace {
WorldCaches g_EmptyCaches;
WorldCaches* g_Caches = &g_EmptyCaches;
}  // namespace

WorldCaches* SetWorldCaches(WorldCaches* caches) {
    WorldCaches* previous = g_Caches;
    g_Caches = caches != nullptr ? caches : &g_EmptyCaches;
    return previous;
}

WorldCaches& TheWorldCaches() { return *g_Caches; }
