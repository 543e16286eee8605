# Quick mission battlefield 791A (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# The supply road: lorries drive up a road on the enemy's side towards the
# front, to a fuel and ammunition store beside it; the squadron crosses
# the front and shoots the store up (action 10) until it is hit, then
# turns home. A flak gun stands by the road and a pair of enemy scouts
# patrols beyond it.
route {
  point { uid 0x180 position { x 24232535 y 0 z 27064032 } speed 40 }
  point { uid 0x181 position { x 24246490 y 0 z 27221529 } }
  point { uid 0x182 position { x 24260446 y 0 z 27379025 } action 17 }
}
route {
  point { uid 0x183 position { x 24439873 y -60000 z 27791707 } steer 50000 }
  point { uid 0x184 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x185 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x186 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x183 formation 0 position { x 24639236 y -80000 z 28250242 }
  aircraft { side 2 reference 0xC7D type 7 } }
static { uid 0xD4C shape 70 position { x 24305103 y -1 z 27381418 } }
groundgroup { count 3 formation 0 route ref 0x180 position { x 24232535 y -1 z 27064032 }
  unit { uid select(0x210, 0x211, 0x212) type select(21, 22, 21) shape select(100, 66, 100) movecode 5 side 1 speed 40 } }
groundgroup { position { x 24193460 y -1 z 27375437 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x187 position { x 23793936 y -150000 z 27309248 } steer 50000 action 6 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x187 position { x 23774000 y -150000 z 27263395 }
  aircraft { type select(1, 2) side 1 skill global(61) tactics 2 } }
