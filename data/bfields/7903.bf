# Mission battlefield 7903 (30979, a ground attack), named by the demo's mission tables. Read
# after the area file: the squadron's route from the home airfield to the
# enemy convoy's road, the attack on the convoy's leading lorry and back,
# the convoy of three vehicles on its road, the enemy's patrol over it, a
# depot and a dump in the event-target band, and the mission's triggers. The start sets of the mission tables name the route
# points 0x120-0x12E. The player's squadron, the enemy's fighters and a
# friendly flight fly in air groups.

# The squadron's route: north from the home field (0x120), a leg east over
# our side while the flight closes up (0x144), north-east by Valmoraine
# (0x121) to the front, the attack on the convoy's leading lorry (action
# 10, 400 m above it), home. The attack holds while its target stands;
# once it is hit the next point, over the lorry, reports the targets hit (0x140, "targets hit, return home"), and the route leads
# back over our lines (0x124, where the second end code becomes 14, the
# attack's work done) to the mission's end over the home field, whose
# trigger ends the flight there (end reason 11). An attack that cannot go
# on (the attackers' guns nearly empty, their fuel short, an aircraft badly
# damaged) is given up on past the end of the attack (0x142, action 5,
# never reached in turn: the end over home comes first), with the report
# that it is broken off, to the end over home with the work not done
# (0x143, end reason 2); so is one still held at the attack point 12
# minutes into the mission (its trigger loads 790A, which leads the attack
# point on to the end of the attack, whose time has long passed: the
# attack's time is over). The home point after them shows the way home on
# the maps (a point with a trigger is not shown). A landing ends the flight
# too.
# The first point lies 600 m above the home field (a positive height: the
# field's height is already set when the point is placed, so a negative one
# would put it under the ground).
route {
  point { uid 0x120 relative 0x50 position { x 0 y 60000 z 300000 } steer 50000 speed 900 }
  point { uid 0x144 position { ref 0x50 rel { x 150000 z 250000 } y 80000 } steer 50000 action 0 }
  point { uid 0x121 position { ref 0x50 rel { x 300000 z 500000 } y 100000 } steer 50000 action 0
          trigger { file 0x7905 } }
  point { uid 0x122 relative 0x290 position { x 0 y 40000 z 0 } steer 50000 action 10
          trigger { delay 12m timeout 10s file 0x790A } }
  point { uid 0x140 relative 0x290 position { x 0 y 40000 z 0 } steer 50000 action 19 }
  point { uid 0x123 position { ref 0x50 rel { x 100000 z 700000 } y 100000 } steer 50000 action 0 }
  point { uid 0x124 position { ref 0x50 rel { x 0 z 400000 } y 100000 } steer 50000 action 0
          trigger { setval 84 = 14 } }
  point { uid 0x141 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point { uid 0x142 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 5 time 1s trigger { } }
  point { uid 0x143 relative 0x50 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
  point ref 0x51
}

# The enemy convoy's road, beyond the lines.
route {
  point { uid 0x125 position { ref 0x50 rel { x 400000 z 900000 } y 0 } speed 40 }
  point { uid 0x126 position { ref 0x50 rel { x 500000 z 1000000 } y 0 } }
  point { uid 0x127 position { ref 0x50 rel { x 600000 z 1050000 } y 0 } }
  point { uid 0x128 position { ref 0x50 rel { x 700000 z 1100000 } y 0 } }
  point { uid 0x129 position { ref 0x50 rel { x 800000 z 1200000 } y 0 } action 17 }
}

# The enemy's patrol: down over the convoy's road towards our lines,
# where it meets the squadron on its way to the convoy, and back along the
# road.
route {
  point { uid 0x12A position { ref 0x50 rel { x 300000 z 1300000 } y 130000 } steer 50000 }
  point { uid 0x12B position { ref 0x50 rel { x 350000 z 600000 } y 120000 } steer 50000 }
  point { uid 0x12C position { ref 0x50 rel { x 800000 z 1200000 } y 130000 } steer 50000 }
  point { uid 0x12D position { ref 0x50 rel { x 300000 z 1600000 } y 130000 } steer 50000 }
  point { uid 0x12E position { ref 0x50 rel { x 0 z 2500000 } y 140000 } steer 50000 action 3 }
}

# The convoy: a lorry, a gun and a lorry on the road.
groundgroup { count 3 formation 0 route ref 0x125 position { ref 0x125 }
  unit { uid select(0x290, 0x291, 0x292) type select(21, 22, 21) movecode 5 side 2 speed 40 } }

# A depot and an ammunition dump: the event targets. Coming near the depot
# is the mission's proximity trigger.
static { band 2688 shape 65 position { ref 0x50 rel { x 600000 z 1020000 } y -1 }
         trigger { setval 84 = 3 } }
static { band 2688 shape 64 position { ref 0x50 rel { x 620000 z 1000000 } y -1 } }

# The front's guns: a flak gun and a machine-gun post of the squadron's
# side beyond the enemy's patrol line, and an enemy field gun close enough
# to fire at them. The player hears of the enemy's flak; the depot's
# proximity trigger watches for aircraft of the squadron's side.
setval 25 = 2
setval 26 = 2
static { shape 66 position { ref 0x50 rel { x 300000 z 1800000 } y -1 } }
static { shape 67 position { ref 0x50 rel { x 320000 z 1790000 } y -1 } }
static { shape 68 position { ref 0x50 rel { x 330000 z 1825000 } y -1 } }

# The player's squadron: neither a count nor aircraft per element, so its
# flights and pilots come from the career record. It starts in the air
# 2 km short of its first route point and 600 m above the ground, so that
# it sets off level towards the point (started above the point it would
# aim straight down at it).
airgroup { route ref 0x120 formation 0 position { ref 0x50 rel { x 0 z 100000 } y -60000 }
  aircraft { side 1 reference 0x50 } }

# An enemy pair already fighting (movecode 57: air combat, second
# manoeuvre) over the convoy's road, the height by chance; it attacks what
# it sees.
airgroup { count 2 perelement 2 formation 0 route ref 0x12A
  position { ref 0x12A y random(120000, 150000) }
  aircraft { type 7 side 2 movecode 57 skill select(select(8, 6)) tactics 2 } }

# A friendly flight in one element of two, on the squadron's way.
airgroup { count 2 perelement 2 formation 1 route ref 0x121 position { ref 0x121 y 300000 }
  aircraft { type 1 side 1 skill 6 crew 0x66666210 } }

# Ground targets beside the depot, one of each kind a hit shows in its own
# way: the store 70 (two vital huts, a fuel tank and a trench that break on
# their own, marker parts for the trench's soldiers), a gun pit 88, a stack
# of crates (the small box 106) and a dropped load 56 on the ground.
static { shape 70 position { ref 0x50 rel { x 560000 z 1060000 } y -1 } }
static { shape 88 position { ref 0x50 rel { x 640000 z 1040000 } y -1 } }
static { shape 106 position { ref 0x50 rel { x 650000 z 1050000 } y -1 } }
static { shape 56 position { ref 0x50 rel { x 660000 z 1030000 } y -1 } }
