# Quick mission battlefield 791E (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)
route { point { uid 0x19F relative 0xC7D position { x 0 y 30000 z -200000 } action 25 } }

# The evening sweep: the squadron, already up from its aerodrome, sweeps
# over the enemy's side of the front and back before dark; back over our
# lines the sweep is over and the squadron goes home. Three enemy scouts
# patrol there.
route {
  point { uid 0x180 position { x 24742904 y -150000 z 27987083 } steer 50000 }
  point { uid 0x181 position { x 24555503 y -180000 z 27305261 } steer 50000 }
  point { uid 0x182 position { x 23965389 y -180000 z 27452790 } steer 50000 }
  point { uid 0x183 position { x 24336204 y -150000 z 28054866 } steer 50000 action 18 }
  point { uid 0x184 relative 0xC7D position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 24810688 y -90000 z 28393783 }
  aircraft { side 2 reference 0xC7D type 7 } }
route {
  point { uid 0x185 position { x 24200637 y -200000 z 27241465 } steer 50000 action 6 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x185 position { x 24069057 y -200000 z 27189631 }
  aircraft { type select(1, 2, 1) side 1 skill global(61) tactics 2 } }
