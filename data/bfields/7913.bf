# Quick mission battlefield 7913 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# The raid: the squadron flies two-seaters with bombs over the front to the
# enemy's aerodrome and bombs it (action 8) until it is hit, then turns
# home. The enemy's scouts take off from it as the raid sets out and meet
# it on the way; two flak guns guard the field.
route {
  point { uid 0x180 position { x 24400000 y -150000 z 27700000 } steer 50000 }
  point { uid 0x181 relative 0xC7D position { x 0 y 60000 z 0 } steer 50000 action 8 }
  point { uid 0x182 relative 0xC7D position { x 0 y 60000 z 0 } steer 50000 action 19 }
  point { uid 0x183 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 24123810 y -150000 z 27410658 }
  aircraft { side 1 reference 0x50 type 12 } }
route {
  point { uid 0x184 position { x 24700000 y -70000 z 28390000 } steer 50000 action 6 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x184 position { x 24930000 y -300 z 28880000 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
groundgroup { position { x 24940000 y -1 z 28820000 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 24860000 y -1 z 28880000 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
