# Campaign mission battlefield 7923 (written by campaign.py: change that and run it).
# The escort: our two-seater flies over the enemy's trenches to photograph
# them and back; the squadron, already up, meets it over our side of the
# lines and flies the same way beside it. Three enemy scouts wait over
# their lines for it. The flight's work is done when the two-seater is
# back over our lines; then, or when it is lost, home.
route {
  point { uid 0x100 position { x 42024441 y -130000 z 15566439 } steer 50000 }
  point { uid 0x101 position { x 41684847 y -130000 z 15682956 } steer 50000 }
  point { uid 0x102 position { x 42182051 y -120000 z 15630149 } steer 50000 trigger { file 0x7921 } }
  point ref 0x9F7
}
route {
  point { uid 0x1E2 relative 0x514 position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x103 relative 0xC59 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 42177826 y -150000 z 15590373 } steer 50000 action 4 }
  point { uid 0x104 relative 0xC59 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x514 position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x105 position { x 42020216 y -140000 z 15526662 } steer 50000 }
  point { uid 0x106 position { x 41680623 y -140000 z 15643180 } steer 50000 }
  point { uid 0x1E0 position { x 42177826 y -150000 z 15590373 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x105 formation 0 position { x 42219098 y -130000 z 15505540 }
  aircraft { side 2 reference 0xC59 } }
airgroup { count 1 perelement 1 formation 0 route ref 0x100 position { x 42273043 y -120000 z 15540035 }
  aircraft { type 11 side 2 skill 7 uid 1300 } }
route {
  point { uid 0x107 position { x 41642520 y -170000 z 15757845 } steer 50000 action 6 }
}
airgroup { count 3 perelement 3 formation 0 route ref 0x107 position { x 41548360 y -170000 z 15818127 }
  aircraft { type select(1, 2, 1) side 1 skill select(select(8, 6, 5)) tactics 2 reference 0xBAE target 1300 } }
