// The movement dispatcher's lists.
#include "movecode/movelist.h"

MovementLists g_MovementLists;

void MovementLists::Clear() {
    aircraftList = nullptr;
    groundList = nullptr;
    transientList = nullptr;
}
