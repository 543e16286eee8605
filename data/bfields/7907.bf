# Busy mission (30983), for the world-tick benchmark: two flights of twelve
# on each side already in air combat (movecode 57) 40 km north of the home
# field, and thirty anti-aircraft guns on either side of the fight.
airgroup { count 12 perelement 3 formation 0 position { ref 0x50 rel { x -20000 z 400000 } y 250000 }
  aircraft { type 1 side 1 movecode 57 skill 6 } }
airgroup { count 12 perelement 3 formation 0 position { ref 0x50 rel { x 20000 z 400000 } y 260000 }
  aircraft { type 1 side 1 movecode 57 skill 7 } }
airgroup { count 12 perelement 3 formation 0 position { ref 0x50 rel { x -20000 z 440000 } y 255000 }
  aircraft { type 7 side 2 movecode 57 skill 6 } }
airgroup { count 12 perelement 3 formation 0 position { ref 0x50 rel { x 20000 z 440000 } y 265000 }
  aircraft { type 7 side 2 movecode 57 skill 7 } }
groundgroup { count 15 formation 0 position { ref 0x50 rel { x -30000 z 380000 } y -1 }
  unit { type 22 shape 127 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { count 15 formation 0 position { ref 0x50 rel { x 30000 z 460000 } y -1 }
  unit { type 22 shape 127 side 2 attitude { heading 0x8000 pitch 0 } } }
