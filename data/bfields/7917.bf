# Quick mission battlefield 7917 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# Meeting the bombers: our bombers come back over the front with enemy
# scouts after them; the squadron meets them over the lines and brings
# them home. The flight's work is done when the bombers are well over our
# side of the lines; then, or when the leading bomber is lost, home.
route {
  point { uid 0x180 position { x 24400000 y -160000 z 27700000 } steer 50000 }
  point { uid 0x181 position { x 23985715 y -140000 z 27265987 } steer 50000 trigger { file 0x7921 } }
  point ref 0x51
}
route {
  point { uid 0x1E2 relative 0x4BA position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x182 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 24021882 y -150000 z 27231463 } steer 50000 action 4 }
  point { uid 0x183 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x4BA position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x184 position { x 24574263 y -160000 z 27810147 } steer 50000 }
  point { uid 0x1E0 position { x 24021882 y -150000 z 27231463 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x184 formation 0 position { x 24021882 y -150000 z 27231463 }
  aircraft { side 1 reference 0x50 } }
airgroup { count 2 perelement 2 formation 1 route ref 0x180 position { x 24814285 y -180000 z 28134013 }
  aircraft { type 12 side 1 skill 6 uid select(1210, 1211) } }
route {
  point { uid 0x185 position { x 24538095 y -200000 z 27844671 } steer 50000 }
  point { uid 0x186 position { x 24090930 y -170000 z 27303798 } steer 50000 action 3 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x185 position { x 25093764 y -200000 z 28281972 }
  aircraft { type select(7, 8, 7) side 2 skill global(61) tactics 2 target 1210 } }
