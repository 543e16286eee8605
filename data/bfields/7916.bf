# Quick mission battlefield 7916 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# The evening sweep: the squadron, already up from its aerodrome, sweeps
# over the enemy's side of the front and back before dark; back over our
# lines the sweep is over and the squadron goes home. Three enemy scouts
# patrol there.
route {
  point { uid 0x180 position { x 23979139 y -150000 z 27548753 } steer 50000 }
  point { uid 0x181 position { x 24390136 y -180000 z 28124149 } steer 50000 }
  point { uid 0x182 position { x 24893197 y -180000 z 27782199 } steer 50000 }
  point { uid 0x183 position { x 24337528 y -150000 z 27344898 } steer 50000 action 18 }
  point { uid 0x184 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 23775284 y -90000 z 27190363 }
  aircraft { side 1 reference 0x50 } }
route {
  point { uid 0x185 position { x 24745238 y -200000 z 28061678 } steer 50000 action 6 }
}
airgroup { count select(global(60), 3, 4, 3, 3, 3, 5) perelement 3 formation 0 route ref 0x185 position { x 24886621 y -200000 z 28064966 }
  aircraft { type select(7, 8, 7) side 2 skill global(61) tactics 2 } }
