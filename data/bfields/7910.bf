# Quick mission battlefield 7910 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# A dawn patrol: from the aerodrome up to the front, then up and down our
# side of it until the patrol's time is done, eight minutes after the
# start, and home. Two enemy scouts cross the lines at first light towards
# our aerodrome and meet the patrol on its way up.
route {
  point { uid 0x180 position { x 23916667 y -80000 z 27193651 } steer 50000 }
  point { uid 0x181 position { x 24117234 y -100000 z 27693424 } steer 50000 action 5 }
  point { uid 0x182 position { x 24406576 y -100000 z 27417234 } steer 50000 action 5 }
  point { uid 0x183 position { x 24406576 y -100000 z 27417234 } steer 50000 action 18 time 5h 8m 0s }
  point { uid 0x184 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
airgroup { route ref 0x180 formation 0 position { x 23350000 y -300 z 26580000 }
  aircraft { side 1 reference 0x50 } }
route {
  point { uid 0x185 position { x 24192857 y -120000 z 27482993 } steer 50000 }
  point { uid 0x186 position { x 23706236 y -100000 z 27118028 } steer 50000 }
  point { uid 0x187 position { x 24820861 y -140000 z 27851247 } steer 50000 action 3 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x185 position { x 24472336 y -120000 z 27630952 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
