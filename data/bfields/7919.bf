# Quick mission battlefield 7919 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# The escort: our two-seater flies over the enemy's trenches to photograph
# them and back; the squadron flies the same way beside it. Three enemy
# scouts wait over their lines for it. The flight's work is done when the
# two-seater is back over our lines; then, or when it is lost, home.
route {
  point { uid 0x180 position { x 24439873 y -140000 z 27791707 } steer 50000 }
  point { uid 0x181 position { x 24188675 y -140000 z 27464752 } steer 50000 }
  point { uid 0x182 position { x 24427911 y -120000 z 28014994 } steer 50000 trigger { file 0x7921 } }
  point ref 0x19F
}
route {
  point { uid 0x1E2 relative 0x514 position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x183 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 24464594 y -150000 z 27999045 } steer 50000 action 4 }
  point { uid 0x184 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x514 position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x185 position { x 24476555 y -150000 z 27775758 } steer 50000 }
  point { uid 0x186 position { x 24225358 y -150000 z 27448803 } steer 50000 }
  point { uid 0x1E0 position { x 24464594 y -150000 z 27999045 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x185 formation 0 position { x 24735727 y -120000 z 28371853 }
  aircraft { side 2 reference 0xC7D type 7 } }
airgroup { count 1 perelement 1 formation 0 route ref 0x180 position { x 24679108 y -120000 z 28341949 }
  aircraft { type 11 side 2 skill 7 uid 0x514 } }
route {
  point { uid 0x187 position { x 24057096 y -180000 z 27412917 } steer 50000 action 6 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x187 position { x 23925516 y -180000 z 27361083 }
  aircraft { type select(1, 2, 1) side 1 skill global(61) tactics 2 target 0x514 } }
