# Flight test (30982): the squadron (its flights and pilots from the career
# record) in the air 2 km above the home field, on a route north; an enemy
# two-seater (type 9, no air-combat ability) on the same route 100 m ahead,
# flying straight on. The route ends far beyond the lines.
route { point { uid 0x140 relative 0x50 position { x 0 y 200000 z 3000000 } }
        point { uid 0x141 relative 0x50 position { x 0 y 200000 z 6000000 } action 3 } }
airgroup { route ref 0x140 formation 0 position { ref 0x50 y 200000 }
  aircraft { side 1 reference 0x50 } }
airgroup { count 1 perelement 1 route ref 0x140 position { ref 0x50 rel { x 0 z 10000 } y 200000 }
  aircraft { type 9 side 2 skill 1 } }
