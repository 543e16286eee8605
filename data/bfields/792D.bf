# Campaign mission battlefield 792D (written by campaign.py: change that and run it).
# The road strafe: lorries drive up a road on the enemy's side towards the
# front, to a fuel and ammunition store beside it; the squadron, already
# up over our side, crosses the front and shoots the store up (action 10)
# until it is hit, then turns home. A flak gun stands by the road and a pair of the enemy's
# scouts patrols beyond it.
# The squadron goes round the road's flak: out along our side of the
# lines, over them off to the flank, up behind the store and in on it
# from the enemy's side along the
# road; then straight home.
route {
  point { uid 0x100 position { x 24929810 y 0 z 27721231 } speed 40 }
  point { uid 0x101 position { x 24905061 y 0 z 27625772 } }
  point { uid 0x102 position { x 24880312 y 0 z 27530312 } action 17 }
}
route {
  point { uid 0x103 position { x 24410086 y -80000 z 27484350 } steer 50000 }
  point { uid 0x10A position { x 24477261 y -70000 z 27692947 } steer 50000 }
  point { uid 0x10B position { x 24846371 y -60000 z 27708503 } steer 50000 }
  point { uid 0x104 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 10 }
  point { uid 0x105 relative 0xD44 position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x106 relative 0xBB2 position { x 0 y 30000 z -150000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x103 formation 0 position { x 24583327 y -80000 z 27233327 }
  aircraft { side 1 reference 0xBB2 } }
static { uid 0xD44 shape 70 position { x 24840007 y -1 z 27546576 } }
groundgroup { count 3 formation 0 route ref 0x100 position { x 24929810 y -1 z 27721231 }
  unit { uid select(0x290, 0x291, 0x292) type select(21, 22, 21) shape select(100, 127, 100) movecode 5 side 2 speed 40 } }
groundgroup { position { x 24940770 y -1 z 27505917 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x107 position { x 24966933 y -110000 z 27503796 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x107 position { x 25011127 y -110000 z 27519706 }
  aircraft { type select(7, 8) side 2 skill select(select(6, 4)) tactics 2 reference 0xC7B } }
