// The frame renderer.
#include "3d/3dcode.h"

FrameRenderer g_FrameRenderer;
