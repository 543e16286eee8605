# Quick mission battlefield 791F (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# Meeting the bombers: our bombers come back over the front with enemy
# scouts after them; the squadron meets them over the lines and brings
# them home. The flight's work is done when the bombers are well over our
# side of the lines; then, or when the leading bomber is lost, home.
route {
  point { uid 0x180 position { x 24400000 y -160000 z 27700000 } steer 50000 }
  point { uid 0x181 position { x 24639236 y -140000 z 28250242 } steer 50000 trigger { file 0x7921 } }
  point ref 0x19F
}
route {
  point { uid 0x1E2 relative 0x51E position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x182 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 24593382 y -150000 z 28270178 } steer 50000 action 4 }
  point { uid 0x183 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x51E position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x184 position { x 24274401 y -160000 z 27536522 } steer 50000 }
  point { uid 0x1E0 position { x 24593382 y -150000 z 28270178 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x184 formation 0 position { x 24593382 y -150000 z 28270178 }
  aircraft { side 2 reference 0xC7D type 7 } }
airgroup { count 2 perelement 2 formation 1 route ref 0x180 position { x 24160764 y -180000 z 27149758 }
  aircraft { type 19 side 2 skill 6 uid select(1310, 1311) } }
route {
  point { uid 0x185 position { x 24320255 y -200000 z 27516586 } steer 50000 }
  point { uid 0x186 position { x 24553510 y -170000 z 28178471 } steer 50000 action 3 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x185 position { x 23949439 y -200000 z 26914510 }
  aircraft { type select(1, 2, 1) side 1 skill global(61) tactics 2 target 1310 } }
