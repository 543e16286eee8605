# Campaign mission battlefield 7925 (written by campaign.py: change that and run it).
# The aerodrome attack: the squadron, already up over our side of the
# lines, crosses the front to the enemy's aerodrome and shoots up its
# store (action 10) until it is hit, then turns home. The enemy's scouts
# take off from the aerodrome as the attack comes in; two flak guns guard
# the field.
route {
  point { uid 0x100 position { x 41974720 y -100000 z 15571719 } steer 50000 }
  point { uid 0x101 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x102 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x103 relative 0xC59 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x100 formation 0 position { x 42223322 y -100000 z 15545316 }
  aircraft { side 2 reference 0xC59 } }
static { uid 0xD4C shape 70 position { x 41125000 y -1 z 15075000 } }
route {
  point { uid 0x104 position { x 41726119 y -120000 z 15598123 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x104 position { x 41070000 y -300 z 15130000 }
  aircraft { type select(1, 2) side 1 skill select(select(7, 5)) tactics 2 reference 0xBAE } }
groundgroup { position { x 41140000 y -1 z 15060000 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 41060000 y -1 z 15140000 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
