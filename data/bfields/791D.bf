# Quick mission battlefield 791D (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y -30000 z -200000 } action 25 } }

# Holding the sector: the squadron takes off and holds over our side of the
# front until its hour is done (the end of the flight, as on the dawn
# patrol). Four enemy scouts in two pairs come over the lines to drive it
# off.
route {
  point { uid 0x180 position { x 24599363 y -80000 z 28158535 } steer 50000 }
  point { uid 0x181 position { x 24479745 y -100000 z 27883414 } steer 50000 action 6
          trigger { delay 12m timeout 10s setval 85 = 2 } }
  point ref 0x19F
}
airgroup { route ref 0x180 formation 0 position { x 24900000 y -300 z 28830000 }
  aircraft { side 2 reference 0xC7D type 7 } }
route {
  point { uid 0x182 position { x 24559490 y -110000 z 28066828 } steer 50000 }
  point { uid 0x183 position { x 24902395 y -100000 z 28353911 } steer 50000 }
  point { uid 0x184 position { x 24017223 y -140000 z 27321210 } steer 50000 action 3 }
}
airgroup { count select(global(60), 4, 5, 4, 4, 4, 6) perelement 2 formation 0 route ref 0x182 position { x 24344178 y -120000 z 27070013 }
  aircraft { type select(1, 4) side 1 skill global(61) tactics 2 } }
