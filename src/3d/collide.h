// Hit tests: the first item that a moving item (a bullet, a bomb, debris,
// the player's aircraft) strikes during the current world tick. Only the
// 3 x 3 sectors around the mover are searched, and outside its own sector
// only composites, which reach across sector borders; a cube test rejects
// most candidates before the mover's path of this tick is swept through the
// candidate's hit box in the candidate's own frame.
#pragma once
#include <cstdint>

#include "3d/fixmath.h"

class MovingItem;
class ShapeItem;

// The item struck, or null. `contact` receives the world position of the
// contact, `part` the composite part struck (from 0) or -1 for a single
// shape. The grid searched is the movement dispatcher's current grid.
ShapeItem* HitTest(MovingItem* moving, Vector3& contact, int32_t& part);

// The sweep of one candidate (exposed for the tests): true on a hit, with
// the contact in world units.
bool SweepTest(MovingItem* moving, ShapeItem* target, Vector3& contact);
