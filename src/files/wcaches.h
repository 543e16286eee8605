// The 3D world's caches as the engine sees them. The file manager's
// out-of-memory path asks them for memory after its own released pieces,
// the flight preload holds shapes through their parser, the raster
// primitives fetch image maps, and a change of display resolution frees the
// polygon rasteriser's work buffer first (it is sized for the old screen).
// The engine knows only this interface; the game registers its caches at
// start-up, and the install program, which draws no world, keeps these empty
// ones: they free nothing and hold nothing, so an allocation that the file
// cache cannot make room for ends instead of being retried for ever.
#pragma once
#include <cstdint>

#include "files/fileblk.h"

class WorldCaches {
public:
    virtual ~WorldCaches() = default;
    // Frees level images of the landscape streamer (one level at a time when
    // asked); true when it freed something.
    virtual bool PurgeLandscape(bool oneLevel) { return false; }
    virtual void FreeShapes() {}
    virtual void FreeImageMaps() {}
    virtual const uint8_t* ImageMap(int32_t number, int32_t noParser) { return nullptr; }
    virtual void FreeRasterBuffer() {}
    // The parser a shape file is held through, as the shape manager takes it.
    virtual LoadParser ShapeParser() { return DefaultLoadParser; }
};

// The caches the engine calls; the empty ones until a program sets its own
// (null sets them back).
WorldCaches* SetWorldCaches(WorldCaches* caches);  // returns the previous
WorldCaches& TheWorldCaches();
