# Campaign mission battlefield 7927 (written by campaign.py: change that and run it).
# The escort: our two-seater flies over the enemy's trenches to photograph
# them and back; the squadron, already up, meets it over our side of the
# lines and flies the same way beside it. Three enemy scouts wait over
# their lines for it. The flight's work is done when the two-seater is
# back over our lines; then, or when it is lost, home.
# The two-seater photographs a stretch of the enemy's front line: over
# the lines at its near end, along it (the squadron a little on our side
# of it) and back over our lines from its far end.
route {
  point { uid 0x100 position { x 25406000 y -130000 z 26558000 } steer 50000 }
  point { uid 0x10A position { x 25346000 y -130000 z 26878000 } steer 50000 }
  point { uid 0x101 position { x 25634000 y -130000 z 26662000 } steer 50000 }
  point { uid 0x102 position { x 25380000 y -120000 z 26390000 } steer 50000 trigger { file 0x7921 } }
  point ref 0x52
}
route {
  point { uid 0x1E2 relative 0x4B0 position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x103 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 25348000 y -150000 z 26414000 } steer 50000 action 4 }
  point { uid 0x104 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x4B0 position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x105 position { x 25374000 y -140000 z 26582000 } steer 50000 }
  point { uid 0x10B position { x 25322000 y -140000 z 26846000 } steer 50000 }
  point { uid 0x106 position { x 25610000 y -140000 z 26630000 } steer 50000 }
  point { uid 0x1E0 position { x 25348000 y -150000 z 26414000 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x105 formation 0 position { x 25254000 y -130000 z 26422000 }
  aircraft { side 1 reference 0xBBC } }
airgroup { count 1 perelement 1 formation 0 route ref 0x100 position { x 25256000 y -120000 z 26358000 }
  aircraft { type 13 side 1 skill 7 uid 1200 } }
route {
  point { uid 0x107 position { x 25766000 y -170000 z 26788000 } steer 50000 action 6 }
}
airgroup { count 3 perelement 3 formation 0 route ref 0x107 position { x 25866000 y -170000 z 26838000 }
  aircraft { type select(6, 7, 6) side 2 skill select(select(8, 6, 5)) tactics 2 reference 0xC7B target 1200 } }
