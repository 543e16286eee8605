# Quick mission battlefield 7910 (written by quick.py: change that and run it).
setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)

# A dawn patrol: from the aerodrome up to the front, along our side of
# it, holding over its southern end until the patrol's hour is done (the
# end of the flight when the squadron is still there, or whoever of it
# comes back to the point then). Two enemy scouts cross the lines at first
# light towards our aerodrome and meet the patrol on its way up.
route {
  point { uid 0x180 position { x 23916667 y -80000 z 27193651 } steer 50000 }
  point { uid 0x181 position { x 24044898 y -100000 z 27762472 } steer 50000 }
  point { uid 0x182 position { x 24478912 y -100000 z 27348186 } steer 50000 action 6
          trigger { delay 15m timeout 10s setval 85 = 2 } }
  point ref 0x51
}
airgroup { route ref 0x180 formation 0 position { x 23350000 y -300 z 26580000 }
  aircraft { side 1 reference 0x50 } }
route {
  point { uid 0x183 position { x 24192857 y -120000 z 27482993 } steer 50000 }
  point { uid 0x184 position { x 23706236 y -100000 z 27118028 } steer 50000 }
  point { uid 0x185 position { x 24820861 y -140000 z 27851247 } steer 50000 action 3 }
}
airgroup { count select(global(60), 2, 3, 2, 2, 2, 4) perelement 2 formation 0 route ref 0x183 position { x 24472336 y -120000 z 27630952 }
  aircraft { type select(7, 8) side 2 skill global(61) tactics 2 } }
