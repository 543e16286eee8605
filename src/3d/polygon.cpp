// The polygon rasteriser.
#include "H/polyren.h"

PolygonRenderer g_PolygonRenderer;

void PolygonRenderer::FreeBuffer() {
    delete[] buffer;
    buffer = nullptr;
    bufferSize = 0;
}
