# Quick mission battlefield 791D (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# Holding the sector: the squadron takes off and patrols over our side of
# the front until its time is done, eight minutes after the start (as on
# the dawn patrol), and home. Four enemy scouts in two pairs come over the
# lines to drive it off.
route {
  point { uid 0x180 position { x 24599363 y -80000 z 28158535 } steer 50000 }
  point { uid 0x181 position { x 24296331 y -100000 z 27963159 } steer 50000 action 5 }
  point { uid 0x182 position { x 24663159 y -100000 z 27803669 } steer 50000 action 5 }
  point { uid 0x183 position { x 24663159 y -100000 z 27803669 } steer 50000 action 18 time 11h 8m 0s }
  point { uid 0x184 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 24900000 y -300 z 28830000 }
  aircraft { side 2 reference 0xC7D type 7 } }
route {
  point { uid 0x185 position { x 24559490 y -110000 z 28066828 } steer 50000 }
  point { uid 0x186 position { x 24902395 y -100000 z 28353911 } steer 50000 }
  point { uid 0x187 position { x 24017223 y -140000 z 27321210 } steer 50000 action 3 }
}
airgroup { count select(global(60), 4, 5, 4, 4, 4, 6) perelement 2 formation 0 route ref 0x185 position { x 24344178 y -120000 z 27070013 }
  aircraft { type select(1, 2) side 1 skill global(61) tactics 2 } }
