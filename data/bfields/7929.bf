# Campaign mission battlefield 7929 (written by campaign.py: change that and run it).
# The road strafe: lorries drive up a road on the enemy's side towards the
# front, to a fuel and ammunition store beside it; the squadron, already
# up over our side, crosses the front and shoots the store up (action 10)
# until it is hit, then turns home. A flak gun stands by the road and a pair of the enemy's
# scouts patrols beyond it.
# The squadron goes round the road's flak: out along our side of the
# lines, over them off to the flank, up behind the store and in on it
# from the enemy's side; home back over our lines at the flank.
route {
  point { uid 0x100 position { x 25686000 y 0 z 27098000 } speed 40 }
  point { uid 0x101 position { x 25666000 y 0 z 26988000 } }
  point { uid 0x102 position { x 25646000 y 0 z 26878000 } action 17 }
}
route {
  point { uid 0x103 position { x 25010000 y -80000 z 26730000 } steer 50000 }
  point { uid 0x10A position { x 25150000 y -70000 z 27050000 } steer 50000 }
  point { uid 0x10B position { x 25550000 y -60000 z 27050000 } steer 50000 }
  point { uid 0x104 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x105 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x10C position { x 25136000 y -80000 z 26698000 } steer 50000 }
  point { uid 0x106 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x103 formation 0 position { x 25286000 y -80000 z 26398000 }
  aircraft { side 1 reference 0xBBC } }
static { uid 0xD44 shape 70 position { x 25602000 y -1 z 26886000 } }
groundgroup { count 3 formation 0 route ref 0x100 position { x 25686000 y -1 z 27098000 }
  unit { uid select(0x290, 0x291, 0x292) type select(21, 22, 21) shape select(100, 127, 100) movecode 5 side 2 speed 40 } }
groundgroup { position { x 25712000 y -1 z 26866000 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x107 position { x 25740000 y -110000 z 26870000 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x107 position { x 25786000 y -110000 z 26898000 }
  aircraft { type select(6, 7) side 2 skill select(select(6, 4)) tactics 2 reference 0xC7B } }
