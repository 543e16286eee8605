# Quick mission battlefield 7914 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# Balloon busting: two observation balloons hang 600 m over the enemy's
# side of the front with a flak gun below each; the squadron attacks the
# first and then the second (action 10 each, until each is hit), then
# turns home. A pair of enemy scouts guards them.
route {
  point { uid 0x180 position { x 24330952 y -80000 z 27627664 } steer 50000 }
  point { uid 0x181 relative 0xD40 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x182 relative 0xD41 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x183 relative 0xD41 position { x 0 y 10000 z 0 } steer 50000 action 19 }
  point { uid 0x184 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 23985715 y -90000 z 27265987 }
  aircraft { side 1 reference 0x50 } }
static { uid 0xD40 shape 71 position { x 24498639 y -60000 z 28020578 } }
static { uid 0xD41 shape 71 position { x 24750170 y -60000 z 27849603 } }
groundgroup { position { x 24520011 y -1 z 28014002 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 24771542 y -1 z 27843027 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x185 position { x 24745238 y -120000 z 28061678 } steer 50000 action 6 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x185 position { x 24779762 y -120000 z 28097846 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
