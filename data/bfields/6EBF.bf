# Area file 1 (battlefield 28351): what every mission over this part of the
# front shares. The squadron's home airfield (UID 50h, the career record's
# base) with its home point (51h), a village of farmhouses and barns beside
# it, trees, and two anti-aircraft guns guarding the field.

# The airfield (Bellecourt-Field of the landscape's map text, 233.5 km east
# and 266.0 km north) and the point the squadron flies home to. Things on
# the ground stand at y -1: one unit above the ground where they are.
static { uid 0x50 shape 60 position { x 23350000 y -1 z 26600000 } }
route { point { uid 0x51 relative 0x50 position { x 0 y -30000 z -200000 } action 25 } }

# The village, north-east of the field.
itemlist {
  static { shape 41 position { ref 0x50 rel { x 150000 z 240000 } y -1 } }
  static { shape 41 position { ref 0x50 rel { x 162000 z 251000 } y -1 } }
  static { shape 41 position { ref 0x50 rel { x 141000 z 262000 } y -1 } }
  static { shape 42 position { ref 0x50 rel { x 171000 z 238000 } y -1 } }
  static { shape 42 position { ref 0x50 rel { x 133000 z 247000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 120000 z 230000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 126000 z 275000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 185000 z 268000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -60000 z 90000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -64000 z 97000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -55000 z 101000 } y -1 } }
}

# Two anti-aircraft guns at the field's edge.
groundgroup { position { ref 0x50 rel { x 40000 z -30000 } y -1 }
  unit { type 22 shape 127 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { position { ref 0x50 rel { x -40000 z 30000 } y -1 }
  unit { type 22 shape 127 side 1 attitude { heading 0x8000 pitch 0 } } }
