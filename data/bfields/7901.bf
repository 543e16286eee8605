# Mission battlefield 7901 (30977, a patrol), named by the demo's mission tables. Read
# after the area file: the squadron's route from the home airfield up to
# the front and back, an enemy convoy of three vehicles on its own road,
# the enemy's patrol coming over the lines, a depot and a dump in the
# event-target band, and the mission's triggers. The start sets of the
# mission tables name the route points 0x100-0x10E. The player's
# squadron, the enemy's fighters and a friendly flight fly in air groups.

# The squadron's route: up to the front, the patrol's beat over our side of
# it, home to land. The beat goes from 0x102 to 0x103 and back (0x103 waits
# round the home field, which stands: back to 0x102) until the patrol's
# hour is done: from 15 minutes on, an arrival at either end of the beat
# (or the player still on the way to 0x102) loads 7908, and 0x102 goes on
# to the report that the patrol is over (0x10F, "patrol over, return
# home"), back over our lines and to the mission's end over the home
# field, whose trigger ends the flight there (end reason 11; back over
# our lines the second end code is 14, the patrol's work done); the home
# point after it shows the way home on the maps (a point with a trigger is
# not shown). A landing ends the flight too. The beat's ends are reached
# within 1 km, so that a player flying in the squadron's second flight is
# within reach of them as its leader arrives.
# The first point: 3 km out, 600 m above the aerodrome.
route {
  point { uid 0x100 relative 0x50 position { x 0 y 60000 z 300000 } steer 50000 speed 900 }
  point { uid 0x101 position { ref 0x50 rel { x 100000 z 300000 } y 100000 } steer 50000 action 0
          trigger { file 0x7905 } }
  point { uid 0x102 position { ref 0x50 rel { x 400000 z 800000 } y 100000 } steer 100000 action 0
          trigger { delay 15m timeout 10s file 0x7908 } }
  point { uid 0x103 relative 0x50 position { x -100000 y 100000 z 1000000 } steer 100000 action 15
          trigger { delay 15m file 0x7908 } }
  point { uid 0x10F position { ref 0x50 rel { x -100000 z 1000000 } y 100000 } steer 50000 action 18 }
  point { uid 0x104 position { ref 0x50 rel { x 0 z 400000 } y 100000 } steer 50000 action 0
          trigger { setval 84 = 14 } }
  point { uid 0x1D5 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point ref 0x51
}

# The enemy convoy's road, beyond the lines.
route {
  point { uid 0x105 position { ref 0x50 rel { x 100000 z 1200000 } y 0 } speed 40 }
  point { uid 0x106 position { ref 0x50 rel { x 300000 z 1300000 } y 0 } }
  point { uid 0x107 position { ref 0x50 rel { x 500000 z 1350000 } y 0 } }
  point { uid 0x108 position { ref 0x50 rel { x 700000 z 1400000 } y 0 } }
  point { uid 0x109 position { ref 0x50 rel { x 900000 z 1500000 } y 0 } action 17 }
}

# The enemy's patrol: over the lines towards the squadron's patrol point,
# round it and back home.
route {
  point { uid 0x10A position { ref 0x50 rel { x 100000 z 1100000 } y 130000 } steer 50000 }
  point { uid 0x10B position { ref 0x50 rel { x 100000 z 500000 } y 120000 } steer 50000 }
  point { uid 0x10C position { ref 0x50 rel { x -200000 z 500000 } y 120000 } steer 50000 }
  point { uid 0x10D position { ref 0x50 rel { x -300000 z 1200000 } y 130000 } steer 50000 }
  point { uid 0x10E position { ref 0x50 rel { x 0 z 2000000 } y 140000 } steer 50000 action 3 }
}

# The convoy: a lorry, a gun and a lorry on the road.
groundgroup { count 3 formation 0 route ref 0x105 position { ref 0x105 }
  unit { type select(21, 22, 21) movecode 5 side 2 speed 40 } }

# A depot and an ammunition dump: the event targets. Coming near the depot
# is the mission's proximity trigger.
static { band 2688 shape 65 position { ref 0x50 rel { x 400000 z 820000 } y -1 }
         trigger { setval 84 = 3 } }
static { band 2688 shape 64 position { ref 0x50 rel { x 420000 z 800000 } y -1 } }

# The player's squadron: neither a count nor aircraft per element, so its
# flights and pilots come from the career record. Its leader stands 300
# below ground level on the home aerodrome: on the ground, the others lined
# up beside it.
airgroup { route ref 0x100 formation 0 position { ref 0x50 rel { x 0 z -20000 } y -300 }
  aircraft { side 1 reference 0x50 } }

# The enemy patrol: two elements of two fighters of types 7 and 8, the
# pilots' skill by their place, the height by chance. It attacks what it
# sees, and goes for the friendly flight.
airgroup { count 4 perelement 2 formation 0 route ref 0x10A
  position { ref 0x10A y random(120000, 140000) }
  aircraft { uid 1340 type select(7, 8) side 2 skill select(select(8, 5), select(7, 4)) tactics 2 target 1270 } }

# A friendly flight of two covering the squadron's way out on a line of
# its own, holding beyond the squadron's patrol point; it goes for the
# enemy patrol's leader.
route {
  point { uid 0x1D0 position { ref 0x50 rel { x 100000 z 400000 } y 110000 } steer 50000 }
  point { uid 0x1D1 position { ref 0x50 rel { x 500000 z 900000 } y 120000 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 1 route ref 0x1D0 position { ref 0x1D0 y 120000 }
  aircraft { uid 1270 type 1 side 1 skill 8 target 1340 reference 0x50 } }
