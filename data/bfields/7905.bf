# Reinforcements (30981): loaded when the squadron reaches its second route
# point in any demo mission. A second convoy behind the first, its depot,
# an enemy pair that joins the fight, and a two-seater of ours hurrying home
# from photographing the convoy, its gunner firing at whoever comes behind.
route {
  point { uid 0x1F0 position { ref 0x50 rel { x 0 z 1600000 } y 0 } speed 40 }
  point { uid 0x1F1 position { ref 0x50 rel { x 400000 z 1700000 } y 0 } action 17 }
}
groundgroup { count 2 formation 1 route ref 0x1F0 position { ref 0x1F0 }
  unit { type 21 movecode 5 side 2 } }

# The convoy's depot at its road's end: an aircraft coming near it sets the
# second end code 3, as the first depot's trigger does.
static { shape 65 position { ref 0x50 rel { x 420000 z 1720000 } y -1 }
         trigger { setval 84 = 3 } }

# The enemy pair over the second convoy, on a route of its own: from over
# the convoy's road across the lines towards the squadron's patrol, back
# over the road and home to its aerodrome (C7Dh of the area file), where it
# holds 800 m up.
route {
  point { uid 0x1F4 position { ref 0x50 rel { x 100000 z 1650000 } y 250000 } steer 50000 }
  point { uid 0x1F5 position { ref 0x50 rel { x 350000 z 900000 } y 200000 } steer 50000 }
  point { uid 0x1F6 position { ref 0x50 rel { x 300000 z 1800000 } y 220000 } steer 50000 }
  point { uid 0x1F7 relative 0xC7D position { x 0 y 80000 z 0 } steer 50000 action 6 }
}
airgroup { count 2 perelement 2 route ref 0x1F4 position { ref 0x1F4 }
  aircraft { type 7 side 2 skill 6 reference 0xC7D } }

# Our two-seater (type 20, the gunner's gun its first launcher) on its way
# home over the lines.
route {
  point { uid 0x1F2 position { ref 0x50 rel { x 200000 z 1650000 } y 180000 } steer 50000 }
  point { uid 0x1F3 position { ref 0x50 rel { x 100000 z 700000 } y 150000 } steer 50000 }
  point ref 0x51
}
airgroup { count 1 perelement 1 formation 0 route ref 0x1F2 position { ref 0x1F2 y 180000 }
  aircraft { type 20 side 1 skill 7 reference 0x50 } }
