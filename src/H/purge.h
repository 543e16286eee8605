// The caches of the 3D world that give memory back when an allocation
// cannot be met: the file manager's out-of-memory path asks them after its
// own released pieces. The game links the world's caches; the install
// program links its own, which hold nothing.
#pragma once
#include <cstdint>

// The landscape streamer: LandscapeStreamer::PurgeBlocks frees level
// images (one level at a time when asked); true when it freed something.
#include "3d/lstream.h"

// The shape cache and the image-map cache: the out-of-memory path calls
// their FreeAll (shapes first), the raster primitives fetch image maps.
#include "3d/imagemap.h"
#include "3d/shapes.h"
