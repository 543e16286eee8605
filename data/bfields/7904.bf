# Mission battlefield 7904 (30980, an attack on an airfield), named by the demo's mission tables. Read
# after the area file: the squadron's route from the home airfield and
# back, an enemy convoy of three vehicles on its own road, the enemy's
# patrol route, a depot and a dump in the event-target band, and the
# mission's triggers. The start sets of the mission tables name the route
# points 0x130-0x13E. The player's squadron, the enemy's fighters and a
# friendly flight fly in air groups.

# The squadron's route: out over the front, the mission's work, home to land.
# The first point lies 600 m above the home field (a positive height: the
# field's height is already set when the point is placed, so a negative one
# would put it under the ground).
route {
  point { uid 0x130 relative 0x50 position { x 0 y 60000 z 300000 } speed 900 }
  point { uid 0x131 position { ref 0x50 rel { x -300000 z 600000 } y 250000 } action 0
          trigger { file 0x7905 } }
  point { uid 0x132 position { ref 0x50 rel { x 0 z 1100000 } y 250000 } action 10
          trigger { timeout 25m setval 85 = 2 } }
  point { uid 0x133 position { ref 0x50 rel { x -500000 z 1300000 } y 250000 } action 6 }
  point { uid 0x134 position { ref 0x50 rel { x 0 z 400000 } y 150000 } action 0
          trigger { setval 84 = 1 setval 85 = 1 } }
  point ref 0x51
}

# The enemy convoy's road, beyond the lines.
route {
  point { uid 0x135 position { ref 0x50 rel { x -300000 z 1500000 } y 0 } speed 40 }
  point { uid 0x136 position { ref 0x50 rel { x -100000 z 1600000 } y 0 } }
  point { uid 0x137 position { ref 0x50 rel { x 100000 z 1650000 } y 0 } }
  point { uid 0x138 position { ref 0x50 rel { x 300000 z 1700000 } y 0 } }
  point { uid 0x139 position { ref 0x50 rel { x 500000 z 1800000 } y 0 } action 17 }
}

# The enemy's patrol line: at its second point only the first of a formation
# to arrive goes on (the others wait for their own arrival); from its fourth
# point the patrol jumps straight to the last.
route {
  point { uid 0x13A position { ref 0x50 rel { x -800000 z 2100000 } y 300000 } }
  point { uid 0x13B position { ref 0x50 rel { x 200000 z 2100000 } y 300000 } action 16 }
  point { uid 0x13C position { ref 0x50 rel { x 200000 z 2600000 } y 300000 } }
  point { uid 0x13D position { ref 0x50 rel { x -800000 z 2600000 } y 300000 } action 21 }
  point { uid 0x13E position { ref 0x50 rel { x 0 z 3100000 } y 300000 } action 3 }
}

# The convoy: a lorry, a gun and a lorry on the road.
groundgroup { count 3 formation 0 route ref 0x135 position { ref 0x135 }
  unit { type select(21, 22, 21) movecode 5 side 2 speed 40 } }

# A depot and an ammunition dump: the event targets. Coming near the depot
# is the mission's proximity trigger.
static { band 2688 shape 65 position { ref 0x50 rel { x 0 z 1120000 } y -1 }
         trigger { setval 84 = 3 } }
static { band 2688 shape 64 position { ref 0x50 rel { x 20000 z 1100000 } y -1 } }

# The player's squadron: neither a count nor aircraft per element, so its
# flights and pilots come from the career record. It starts in the air
# 2 km short of its first route point and 600 m above the ground, so that
# it sets off level towards the point (started above the point it would
# aim straight down at it).
airgroup { route ref 0x130 formation 0 position { ref 0x50 rel { x 0 z 100000 } y -60000 }
  aircraft { side 1 reference 0x133 } }

# Two enemy groups: a pair of type 6 and four of type 7 in elements of two,
# the pilots' skill by their place, the height by chance.
airgroup { count 2 perelement 2 formation 0 route ref 0x13A
  position { ref 0x13A y random(250000, 350000) }
  aircraft { type 6 side 2 skill select(select(8, 6)) } }
airgroup { count 4 perelement 2 formation 2 route ref 0x13C
  position { ref 0x13C y random(280000, 380000) }
  aircraft { type 7 side 2 skill select(select(7, 5), select(6, 4)) } }

# A friendly flight in one element of two, on the squadron's way.
airgroup { count 2 perelement 2 formation 1 route ref 0x131 position { ref 0x131 y 300000 }
  aircraft { type 2 side 1 skill 7 } }
