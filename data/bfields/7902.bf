# Mission battlefield 7902 (30978, an escort), named by the demo's mission tables. Read
# after the area file: our bombers' route to the enemy's depot and back,
# the squadron's route beside them, an enemy convoy of three vehicles on
# its own road, the enemy's fighters after the bombers, the depot and a
# dump in the event-target band, and the mission's triggers. The start
# sets of the mission tables name the route points 0x110-0x11E. The
# player's squadron, the enemy's fighters and the bombers fly in air groups.

# The squadron's route: up from the aerodrome, west along our side of the
# lines as it climbs (0x1DB) and north to meet the bombers as they pass,
# with them to the depot and back over our lines (0x113), where it
# waits round the leading bomber (0x1D6, back to 0x113 while it flies). The
# bombers' own trigger over our lines loads 7909: the wait goes on to the
# report that the escort is over our lines (0x1D7), and home to the
# mission's end over the home field (end reason 11; on the way the second
# end code becomes 14, the escort's work done). With the leading
# bomber down the wait goes on to the report that the escort is lost
# (0x1D8, over our lines), and home (end reason 2). The home point after
# either end shows the way home on the maps. A landing ends the flight
# too.
# The first point: 3 km out, 600 m above the aerodrome.
route {
  point { uid 0x110 relative 0x50 position { x 0 y 60000 z 300000 } steer 50000 speed 900 }
  point { uid 0x1DB position { ref 0x50 rel { x -250000 z 200000 } y 80000 } steer 50000 }
  point { uid 0x111 position { ref 0x50 rel { x -200000 z 400000 } y 100000 } steer 50000 action 0
          trigger { file 0x7905 } }
  point { uid 0x112 position { ref 0x50 rel { x 100000 z 900000 } y 120000 } steer 50000 action 0 }
  point { uid 0x113 position { ref 0x50 rel { x -100000 z 500000 } y 100000 } steer 50000 action 0 trigger { } }
  point { uid 0x1D6 relative 1200 position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point { uid 0x1D8 position { ref 0x50 rel { x -100000 z 500000 } y 100000 } steer 50000 action 2 }
  point { uid 0x1DA relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
  point ref 0x51
}
route {
  point { uid 0x1D7 position { ref 0x50 rel { x -100000 z 500000 } y 100000 } steer 50000 action 4 }
  point { uid 0x114 position { ref 0x50 rel { x 0 z 400000 } y 100000 } steer 50000 action 0
          trigger { setval 84 = 14 } }
  point { uid 0x1D9 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point ref 0x51
}

# The bombers' route: from behind our field over it, the run on the depot
# (action 8), back over our lines, where the escort's work is done (their
# trigger loads 7909), and home to land from a point of their own.
route {
  point { uid 0x11F position { ref 0x50 rel { x -200000 z 400000 } y 100000 } steer 50000 }
  point { uid 0x1D2 relative 0xAFF position { x 0 y 80000 z 0 } steer 50000 action 8 }
  point { uid 0x1D3 position { ref 0x50 rel { x -100000 z 450000 } y 100000 } steer 50000
          trigger { file 0x7909 } }
  point { uid 0x1D4 relative 0x50 position { x 0 y -30000 z -120000 } action 25 }
}

# The enemy convoy's road, beyond the lines.
route {
  point { uid 0x115 position { ref 0x50 rel { x -200000 z 1300000 } y 0 } speed 40 }
  point { uid 0x116 position { ref 0x50 rel { x 0 z 1400000 } y 0 } }
  point { uid 0x117 position { ref 0x50 rel { x 200000 z 1450000 } y 0 } }
  point { uid 0x118 position { ref 0x50 rel { x 400000 z 1500000 } y 0 } }
  point { uid 0x119 position { ref 0x50 rel { x 600000 z 1600000 } y 0 } action 17 }
}

# The enemy fighters' line: from beyond the depot to over it, where they
# wait for the bombers (the rest of the line is theirs for going home).
route {
  point { uid 0x11A position { ref 0x50 rel { x 300000 z 1200000 } y 130000 } steer 50000 }
  point { uid 0x11B position { ref 0x50 rel { x 0 z 650000 } y 120000 } steer 50000 action 6 }
  point { uid 0x11C position { ref 0x50 rel { x -300000 z 800000 } y 120000 } steer 50000 }
  point { uid 0x11D position { ref 0x50 rel { x 0 z 1400000 } y 130000 } steer 50000 }
  point { uid 0x11E position { ref 0x50 rel { x 0 z 2000000 } y 140000 } steer 50000 action 3 }
}

# The convoy: a lorry, a gun and a lorry on the road.
groundgroup { count 3 formation 0 route ref 0x115 position { ref 0x115 }
  unit { type select(21, 22, 21) movecode 5 side 2 speed 40 } }

# A depot and an ammunition dump: the event targets and the bombers'
# target. Coming near the depot is the mission's proximity trigger.
static { uid 0xAFF shape 65 position { ref 0x50 rel { x 100000 z 920000 } y -1 }
         trigger { setval 84 = 3 } }
static { band 2688 shape 64 position { ref 0x50 rel { x 120000 z 900000 } y -1 } }

# The player's squadron: neither a count nor aircraft per element, so its
# flights and pilots come from the career record. Its leader stands 300
# below ground level on the home aerodrome: on the ground, the others lined
# up beside it.
airgroup { route ref 0x110 formation 0 position { ref 0x50 rel { x 0 z -20000 } y -300 }
  aircraft { side 1 reference 0x50 } }

# Our bombers, three in one element, coming up from behind the field as
# the squadron takes off.
airgroup { count 3 perelement 3 formation 1 route ref 0x11F
  position { ref 0x50 rel { x 0 z -400000 } y 120000 }
  aircraft { uid 1200 type 12 side 1 skill 6 reference 0x50 } }

# The enemy fighters: three elements of two of types 7 and 8, the pilots'
# skill by their place, the height by chance; they go for the bombers and
# attack what they see.
airgroup { count 6 perelement 2 formation 0 route ref 0x11A
  position { ref 0x11A y random(120000, 140000) }
  aircraft { type select(7, 8, 7) side 2 skill select(select(9, 5), select(7, 4), select(6, 3)) tactics 2
             target 1200 } }
