# Quick mission battlefield 791C (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# Balloon busting: two observation balloons hang 600 m over the enemy's
# side of the front with a flak gun below each; the squadron attacks the
# first and then the second (action 10 each, until each is hit), then
# turns home. A pair of enemy scouts guards them.
route {
  point { uid 0x180 position { x 24439873 y -80000 z 27791707 } steer 50000 }
  point { uid 0x181 relative 0xD48 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x182 relative 0xD49 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x183 relative 0xD49 position { x 0 y 10000 z 0 } steer 50000 action 19 }
  point { uid 0x184 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 24639236 y -90000 z 28250242 }
  aircraft { side 2 reference 0xC7D type 7 } }
static { uid 0xD48 shape 71 position { x 24417943 y -60000 z 27365070 } }
static { uid 0xD49 shape 71 position { x 24122885 y -60000 z 27438834 } }
groundgroup { position { x 24395614 y -1 z 27363874 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 24100557 y -1 z 27437638 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x185 position { x 24200637 y -120000 z 27241465 } steer 50000 action 6 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x185 position { x 24180701 y -120000 z 27195611 }
  aircraft { type select(1, 2) side 1 skill global(61) tactics 2 } }
