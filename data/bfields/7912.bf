# Quick mission battlefield 7912 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# The supply road: lorries drive up a road on the enemy's side towards the
# front, to a fuel and ammunition store beside it; the squadron crosses
# the front and shoots the store up (action 10) until it is hit, then
# turns home. A flak gun stands by the road and a pair of enemy scouts
# patrols beyond it.
route {
  point { uid 0x180 position { x 24776474 y 0 z 28239229 } speed 40 }
  point { uid 0x181 position { x 24709070 y 0 z 28096202 } }
  point { uid 0x182 position { x 24641667 y 0 z 27953174 } action 17 }
}
route {
  point { uid 0x183 position { x 24330952 y -60000 z 27627664 } steer 50000 }
  point { uid 0x184 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x185 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x186 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x183 formation 0 position { x 23985715 y -80000 z 27265987 }
  aircraft { side 1 reference 0x50 } }
static { uid 0xD44 shape 70 position { x 24598923 y -1 z 27966326 } }
groundgroup { count 3 formation 0 route ref 0x180 position { x 24776474 y -1 z 28239229 }
  unit { uid select(0x290, 0x291, 0x292) type select(21, 22, 21) shape select(100, 127, 100) movecode 5 side 2 speed 40 } }
groundgroup { position { x 24705782 y -1 z 27933447 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x187 position { x 25103628 y -150000 z 27857823 } steer 50000 action 6 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x187 position { x 25138151 y -150000 z 27893991 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
