# Quick mission battlefield 7915 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# Holding the sector: the squadron takes off and patrols over our side of
# the front until its time is done, eight minutes after the start (as on
# the dawn patrol), and home. Four enemy scouts in two pairs come over the
# lines to drive it off.
route {
  point { uid 0x180 position { x 24054762 y -80000 z 27338322 } steer 50000 }
  point { uid 0x181 position { x 24406576 y -100000 z 27417234 } steer 50000 action 5 }
  point { uid 0x182 position { x 24117234 y -100000 z 27693424 } steer 50000 action 5 }
  point { uid 0x183 position { x 24117234 y -100000 z 27693424 } steer 50000 action 18 time 11h 8m 0s }
  point { uid 0x184 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 23350000 y -300 z 26580000 }
  aircraft { side 1 reference 0x50 } }
route {
  point { uid 0x185 position { x 24123810 y -110000 z 27410658 } steer 50000 }
  point { uid 0x186 position { x 23702948 y -100000 z 27259411 } steer 50000 }
  point { uid 0x187 position { x 24889909 y -140000 z 27923583 } steer 50000 action 3 }
}
airgroup { count select(global(60), 4, 5, 4, 4, 4, 6) perelement 2 formation 0 route ref 0x185 position { x 24669614 y -120000 z 28272108 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
