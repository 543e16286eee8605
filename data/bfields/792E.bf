# Campaign mission battlefield 792E (written by campaign.py: change that and run it).
# The aerodrome attack: the squadron, already up over our side of the
# lines, crosses the front to the enemy's aerodrome and shoots up its
# store (action 10) until it is hit, then turns home. The enemy's scouts
# take off from the aerodrome as the attack comes in; two flak guns guard
# the field.
route {
  point { uid 0x100 position { x 24680555 y -100000 z 27330555 } steer 50000 }
  point { uid 0x101 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x102 relative 0xD4C position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x103 relative 0xBB2 position { x 0 y 30000 z -150000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x100 formation 0 position { x 24583327 y -100000 z 27233327 }
  aircraft { side 1 reference 0xBB2 } }
static { uid 0xD4C shape 70 position { x 25325000 y -1 z 27625000 } }
route {
  point { uid 0x104 position { x 24820208 y -120000 z 27470208 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x104 position { x 25270000 y -300 z 27680000 }
  aircraft { type select(7, 8) side 2 skill select(select(7, 5)) tactics 2 reference 0xC7B } }
groundgroup { position { x 25340000 y -1 z 27610000 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 25260000 y -1 z 27690000 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
