# Quick mission battlefield 7918 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# A dawn patrol: from the aerodrome up to the front, then up and down our
# side of it until the patrol's time is done, eight minutes after the
# start, and home. Two enemy scouts cross the lines at first light towards
# our aerodrome and meet the patrol on its way up.
route {
  point { uid 0x180 position { x 24679108 y -80000 z 28341949 } steer 50000 }
  point { uid 0x181 position { x 24663159 y -100000 z 27803669 } steer 50000 action 5 }
  point { uid 0x182 position { x 24296331 y -100000 z 27963159 } steer 50000 action 5 }
  point { uid 0x183 position { x 24296331 y -100000 z 27963159 } steer 50000 action 18 time 5h 8m 0s }
  point { uid 0x184 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 24900000 y -300 z 28830000 }
  aircraft { side 2 reference 0xC7D type 7 } }
route {
  point { uid 0x185 position { x 24519618 y -120000 z 27975121 } steer 50000 }
  point { uid 0x186 position { x 24850561 y -100000 z 28485490 } steer 50000 }
  point { uid 0x187 position { x 24057096 y -140000 z 27412917 } steer 50000 action 3 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x185 position { x 24308293 y -120000 z 27739873 }
  aircraft { type select(1, 2) side 1 skill global(61) tactics 2 } }
