# The sortie (7920): a whole flight from the home field and back, for
# simrun and the take-off-to-parking trace; no mission table names it. Read
# after the area file 6EBF (the home airfield 50h, its home point 51h with
# the landing action 25): the squadron takes off from the aerodrome
# (movecode 4 on the ground), strafes the lead lorry of a column driving
# over the hills (action 10), and flies home to land and park; a friendly
# pair bombs a depot (action 8) and lands; a friendly pair intercepts an
# enemy pair (movecode 53, a target); the field's hangars and windsock
# stand in the airfield band (2944-3199).

# The squadron's route: out, the strafing run on the column's leader
# (started 400 m above it: a route leg down to the lorry itself would fly
# into the hills), home.
# The first point: 3 km out, 600 m above the aerodrome.
route {
  point { uid 0x140 relative 0x50 position { x 0 y 60000 z 300000 } speed 900 }
  point { uid 0x141 relative 0x150 position { x 0 y 40000 z 0 } action 10 }
  point { uid 0x142 position { ref 0x50 rel { x 100000 z 250000 } y 120000 } }
  point ref 0x51
}

# The column's road (the landscape's Feldweg) over the two hills either
# side of the Aube, north-east of the field.
route {
  point { uid 0x145 position { ref 0x50 rel { x 150000 z 450000 } y 0 } speed 40 }
  point { uid 0x146 position { ref 0x50 rel { x 350000 z 550000 } y 0 } }
  point { uid 0x147 position { ref 0x50 rel { x 550000 z 600000 } y 0 } action 17 }
}

# The bombers' route: out, the run on the depot, home. They land from a
# point of their own, 1200 m short of the field: the home point (51h)
# lies 2000 m out, beyond the 1600 m at which the landing circuit takes
# over from the route, and a slow bomber circling it never comes nearer.
route {
  point { uid 0x148 position { ref 0x50 rel { x -150000 z 200000 } y 150000 } }
  point { uid 0x149 relative 0x155 position { x 0 y 100000 z 0 } action 8 }
  point { uid 0x14A position { ref 0x50 rel { x -150000 z 100000 } y 150000 } }
  point { uid 0x14E relative 0x50 position { x 0 y -30000 z -120000 } action 25 }
}

# The enemy pair's line, far beyond the column (out of the squadron's
# sight, which would hand the player's aircraft to the player).
route {
  point { uid 0x14B position { ref 0x50 rel { x 1500000 z 3000000 } y 250000 } }
  point { uid 0x14C position { ref 0x50 rel { x -1500000 z 3000000 } y 250000 } action 3 }
}

# The interceptors' way out to the enemy's line.
route {
  point { uid 0x14D position { ref 0x50 rel { x 0 z 2500000 } y 250000 } }
  point ref 0x51
}

# The column: three lorries on the road.
groundgroup { count 3 formation 0 route ref 0x145 position { ref 0x145 }
  unit { uid select(0x150, 0x151, 0x152) type 21 movecode 5 side 2 speed 40 } }

# The depot the bombers go for.
static { uid 0x155 shape 65 position { ref 0x50 rel { x -150000 z 400000 } y -1 } }

# The field's buildings, in the airfield band.
static { band 2944 shape 62 position { ref 0x50 rel { x 30000 z -30000 } y -1 } }
static { band 2944 shape 62 position { ref 0x50 rel { x 30000 z -10000 } y -1 } }
static { band 2944 shape 63 position { ref 0x50 rel { x -30000 z 0 } y -1 } }

# The player's squadron on the aerodrome, 300 below ground level: it
# stands on the ground and takes off.
airgroup { route ref 0x140 formation 0 position { ref 0x50 rel { x 0 z -20000 } y -300 }
  aircraft { side 1 reference 0x50 } }

# The bombers (heavy bombers, whose type loads their racks), in the air
# over their first point, home at the field.
airgroup { count 2 perelement 2 formation 1 route ref 0x148 position { ref 0x148 y 150000 }
  aircraft { type 19 side 1 skill 6 reference 0x50 } }

# The enemy pair.
airgroup { count 2 perelement 2 formation 0 route ref 0x14B position { ref 0x14B y 250000 }
  aircraft { uid select(1410, 1411) type 6 side 2 skill 6 } }

# The interceptors, sent after the enemy leader.
airgroup { count 2 perelement 2 formation 1 route ref 0x14D position { ref 0x14D y 200000 }
  aircraft { type 1 side 1 skill 8 movecode 53 target 1410 reference 0x50 } }
