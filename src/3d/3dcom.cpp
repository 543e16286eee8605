// The shape interpreter.
#include "3d/3dcom.h"

#include "3d/items.h"

ShapeInterpreter g_ShapeInterpreter;

// No shape type carries state until the shape types are read from the
// loaded shapes: every item gets an empty block.
int32_t ShapeInterpreter::AnimDataSize(int16_t) { return 0; }

int32_t ShapeInterpreter::NewAnimData(ShapeItem* item, int32_t) {
    int32_t size = AnimDataSize(item->shape);
    item->ReleaseAnimData();
    item->animData = NewAnimBlock(static_cast<uint32_t>(size));
    return size;
}
