# Reinforcements (30981): loaded when the squadron reaches its second route
# point in any demo mission. A second convoy behind the first, and an enemy
# pair that joins the fight.
route {
  point { uid 0x1F0 position { ref 0x50 rel { x 0 z 1600000 } y 0 } speed 40 }
  point { uid 0x1F1 position { ref 0x50 rel { x 400000 z 1700000 } y 0 } action 17 }
}
groundgroup { count 2 formation 1 route ref 0x1F0 position { ref 0x1F0 }
  unit { type 21 movecode 5 side 2 } }

# The enemy pair over the second convoy.
airgroup { count 2 perelement 2 route ref 0x1F0 position { ref 0x1F0 y 250000 }
  aircraft { type 7 side 2 skill 6 } }
