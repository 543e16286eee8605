# Quick mission battlefield 7911 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# The escort: our two-seater flies over the enemy's trenches to photograph
# them and back; the squadron flies the same way beside it. Three enemy
# scouts wait over their lines for it. The flight's work is done when the
# two-seater is back over our lines; then, or when it is lost, home.
route {
  point { uid 0x180 position { x 24330952 y -140000 z 27627664 } steer 50000 }
  point { uid 0x181 position { x 24679478 y -140000 z 27847959 } steer 50000 }
  point { uid 0x182 position { x 24265193 y -120000 z 27413946 } steer 50000 trigger { file 0x7921 } }
  point ref 0x51
}
route {
  point { uid 0x1E2 relative 0x4B0 position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x183 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 24236259 y -150000 z 27441565 } steer 50000 action 4 }
  point { uid 0x184 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x4B0 position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x185 position { x 24302018 y -150000 z 27655283 } steer 50000 }
  point { uid 0x186 position { x 24650544 y -150000 z 27875578 } steer 50000 }
  point { uid 0x1E0 position { x 24236259 y -150000 z 27441565 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x185 formation 0 position { x 23853209 y -120000 z 27185102 }
  aircraft { side 1 reference 0x50 } }
airgroup { count 1 perelement 1 formation 0 route ref 0x180 position { x 23916667 y -120000 z 27193651 }
  aircraft { type 13 side 1 skill 7 uid 0x4B0 } }
route {
  point { uid 0x187 position { x 24820861 y -180000 z 27851247 } steer 50000 action 6 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x187 position { x 24962245 y -180000 z 27854535 }
  aircraft { type select(7, 8, 7) side 2 skill global(61) tactics 2 target 0x4B0 } }
