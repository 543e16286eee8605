# Campaign mission battlefield 7924 (written by campaign.py: change that and run it).
# Balloon attack: two observation balloons hang 600 m over the enemy's
# side of the front, a flak gun below each; the squadron, already up over
# our side, attacks the first and then the second (action 10 each, until
# each is hit), then turns home. A pair of the enemy's scouts guards
# them.
# The squadron flies along our side of the lines to the flank, crosses
# there, and comes in on the balloons from behind them, from the enemy's
# side.
route {
  point { uid 0x100 position { x 42131357 y -90000 z 15152834 } steer 50000 }
  point { uid 0x10A position { x 41817193 y -80000 z 15035357 } steer 50000 }
  point { uid 0x10B position { x 41545274 y -70000 z 15315642 } steer 50000 }
  point { uid 0x101 relative 0xD48 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x102 relative 0xD49 position { x 0 y 10000 z 0 } steer 50000 action 10 }
  point { uid 0x103 relative 0xD49 position { x 0 y 10000 z 0 } steer 50000 action 19 }
  point { uid 0x104 relative 0xC59 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x100 formation 0 position { x 42223322 y -90000 z 15545316 }
  aircraft { side 2 reference 0xC59 } }
static { uid 0xD48 shape 71 position { x 41663725 y -60000 z 15484074 } }
static { uid 0xD49 shape 71 position { x 41639351 y -60000 z 15728013 } }
groundgroup { position { x 41655893 y -1 z 15505019 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { position { x 41631520 y -1 z 15748957 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
route {
  point { uid 0x105 position { x 41527237 y -120000 z 15619245 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x105 position { x 41477517 y -120000 z 15624526 }
  aircraft { type select(1, 2) side 1 skill select(select(7, 5)) tactics 2 reference 0xBAE } }
