# Mission battlefield 7904 (30980, an attack on an airfield), named by the demo's mission tables. Read
# after the area file: the squadron's route from over our lines to the
# enemy's aerodrome at Herzfeld (C7Dh of the area file), the attack on it
# and back, an enemy convoy of three vehicles on its own road, the enemy's
# fighters taking off from the aerodrome and a patrol, a depot and a dump
# in the event-target band, the aerodrome's flak and the mission's
# triggers. The start sets of the mission tables name the route points
# 0x130-0x13E. The player's squadron, the enemy's fighters and a friendly
# flight fly in air groups.

# The squadron's route: over the lines, the strafing run on the aerodrome
# (action 10, started 600 m above it), back over the lines and home. The
# run holds while the aerodrome stands; once it is destroyed the next
# point, over it, reports the targets hit (0x140, "targets hit, return
# home"), and the route leads back over the lines to the mission's end over
# the home field, whose trigger ends the flight there (end reason 11). A
# run that cannot go on (the attackers' guns nearly empty, their fuel
# short, an aircraft badly damaged) is given up on past the end of the
# attack (0x142, action 5, never reached in turn: the end over home comes
# first), with the report that it is broken off, to the end over home with
# the work not done (0x143, end reason 2); so is one still held at the
# strafing point 12 minutes into the mission (its trigger loads 790B, which
# leads the strafing point on to the end of the attack, whose time has long
# passed: the attack's time is over). The home point after them shows the
# way home on the maps (a point with a trigger is not shown). A landing
# ends the flight too.
route {
  point { uid 0x130 position { ref 0x50 rel { x 650000 z 1150000 } y 110000 } steer 50000 speed 900 }
  point { uid 0x131 position { ref 0x50 rel { x 1000000 z 1600000 } y 110000 } steer 50000 action 0
          trigger { file 0x7905 } }
  point { uid 0x132 relative 0xC7D position { x 0 y 60000 z 0 } steer 50000 action 10
          trigger { delay 12m timeout 10s file 0x790B } }
  point { uid 0x140 relative 0xC7D position { x 0 y 60000 z 0 } steer 50000 action 19 }
  point { uid 0x133 position { ref 0x50 rel { x 500000 z 900000 } y 100000 } steer 50000 action 0 }
  point { uid 0x13F position { ref 0x50 rel { x 250000 z 650000 } y 100000 } steer 50000 action 0 }
  point { uid 0x134 position { ref 0x50 rel { x 0 z 400000 } y 100000 } steer 50000 action 0
          trigger { setval 84 = 1 } }
  point { uid 0x141 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point { uid 0x142 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 5 time 1s trigger { } }
  point { uid 0x143 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
  point ref 0x51
}

# The enemy convoy's road, beyond the lines.
route {
  point { uid 0x135 position { ref 0x50 rel { x 700000 z 1500000 } y 0 } speed 40 }
  point { uid 0x136 position { ref 0x50 rel { x 900000 z 1600000 } y 0 } }
  point { uid 0x137 position { ref 0x50 rel { x 1100000 z 1650000 } y 0 } }
  point { uid 0x138 position { ref 0x50 rel { x 1300000 z 1700000 } y 0 } }
  point { uid 0x139 position { ref 0x50 rel { x 1500000 z 1800000 } y 0 } action 17 }
}

# The enemy fighters' line: up from their aerodrome towards our lines,
# back over the aerodrome. At its second point only the first of a
# formation to arrive goes on (the others wait for their own arrival);
# from its fourth point the patrol jumps straight to the last.
route {
  point { uid 0x13A position { ref 0x50 rel { x 1200000 z 1900000 } y 120000 } steer 50000 }
  point { uid 0x13B position { ref 0x50 rel { x 800000 z 1300000 } y 120000 } steer 50000 action 16 }
  point { uid 0x13C position { ref 0x50 rel { x 1100000 z 1600000 } y 130000 } steer 50000 }
  point { uid 0x13D position { ref 0x50 rel { x 1300000 z 2000000 } y 130000 } steer 50000 action 21 }
  point { uid 0x13E position { ref 0x50 rel { x 1550000 z 2300000 } y 130000 } steer 50000 action 3 }
}

# The convoy: a lorry, a gun and a lorry on the road.
groundgroup { count 3 formation 0 route ref 0x135 position { ref 0x135 }
  unit { type select(21, 22, 21) movecode 5 side 2 speed 40 } }

# A depot and an ammunition dump: the event targets. Coming near the depot
# is the mission's proximity trigger.
static { band 2688 shape 65 position { ref 0x50 rel { x 1450000 z 2180000 } y -1 }
         trigger { setval 84 = 3 } }
static { band 2688 shape 64 position { ref 0x50 rel { x 1470000 z 2160000 } y -1 } }

# The aerodrome's flak: two anti-aircraft guns of the second side.
static { shape 127 position { ref 0xC7D rel { x 40000 z -30000 } y -1 } }
static { shape 127 position { ref 0xC7D rel { x -40000 z 30000 } y -1 } }

# The player's squadron: neither a count nor aircraft per element, so its
# flights and pilots come from the career record. It starts in the air
# over our side of the lines, 2 km short of its first route point and
# 1100 m above the ground, so that it sets off level towards the point.
airgroup { route ref 0x130 formation 0 position { ref 0x50 rel { x 500000 z 1000000 } y -110000 }
  aircraft { side 1 reference 0x50 } }

# Two enemy groups: four fighters of type 7 in elements of two standing on
# their aerodrome (they take off at once), and a pair of type 8 on patrol,
# the pilots' skill by their place; both attack what they see.
airgroup { count 4 perelement 2 formation 2 route ref 0x13A
  position { ref 0xC7D rel { x 20000 z -20000 } y -300 }
  aircraft { type 7 side 2 skill select(select(7, 5), select(6, 4)) tactics 2 } }
airgroup { count 2 perelement 2 formation 0 route ref 0x13C
  position { ref 0x13C y random(120000, 140000) }
  aircraft { type 8 side 2 skill select(select(8, 6)) tactics 2 } }

# A friendly flight in one element of two, on a line of its own beside the
# squadron's.
route {
  point { uid 0x1D0 position { ref 0x50 rel { x 400000 z 1100000 } y 120000 } steer 50000 }
  point { uid 0x1D1 position { ref 0x50 rel { x 800000 z 1400000 } y 120000 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 formation 1 route ref 0x1D0 position { ref 0x1D0 y 120000 }
  aircraft { type 2 side 1 skill 7 reference 0x50 } }
