# Area file 5 (battlefield 28355): what every mission of the Jasta (game
# mode 1) shares, on the second stretch of the front (landscape area 1,
# data/landscape/second.txt). The Jasta's aerodrome (UID 3161, the career
# record's base, in the German aerodromes' band 3008) with its home point
# (2551), a village of farmhouses and barns beside it, trees, and two
# anti-aircraft guns of the second side guarding the field; the names of
# the stretch's places; its other aerodromes.

# The gun AI's globals 25 and 26 as the program starts them. They are
# never reset between missions, and a mission's own file may set them
# (the front's guns of the first campaign's second step): set here, they
# hold for that mission alone, not for every mission flown after it.
setval 25 = 0
setval 26 = 0

# The aerodrome (Waldkirch-Field of the landscape's map text, 426.5 km east
# and 155.0 km north, its runway turned 10 degrees) and the point the
# squadron flies home to, 2 km short of the field and 300 m above it.
static { uid 3161 shape 60 position { x 42650000 y -1 z 15500000 } heading 0x071C }
route { point { uid 2551 relative 3161 position { x 0 y 30000 z -200000 } action 25 } }

# The village of Waldkirch, south-east of the field.
itemlist {
  static { shape 64 position { ref 3161 rel { x 150000 z -340000 } y -1 } }
  static { shape 64 position { ref 3161 rel { x 162000 z -352000 } y -1 } }
  static { shape 64 position { ref 3161 rel { x 138000 z -361000 } y -1 } }
  static { shape 65 position { ref 3161 rel { x 171000 z -338000 } y -1 } }
  static { shape 65 position { ref 3161 rel { x 131000 z -347000 } y -1 } }
  static { shape 40 position { ref 3161 rel { x 95000 z -80000 } y -1 } }
  static { shape 40 position { ref 3161 rel { x 101000 z -72000 } y -1 } }
  static { shape 40 position { ref 3161 rel { x -90000 z 95000 } y -1 } }
  static { shape 40 position { ref 3161 rel { x -84000 z 102000 } y -1 } }
}

# Two anti-aircraft guns of the second side, east and west of the runway,
# clear of the take-off runs of every line-up.
groundgroup { position { ref 3161 rel { x 50000 z 60000 } y -1 }
  unit { type 22 shape 127 side 2 attitude { heading 0 pitch 0 } } }
groundgroup { position { ref 3161 rel { x -55000 z -70000 } y -1 }
  unit { type 22 shape 127 side 2 attitude { heading 0x8000 pitch 0 } } }

# The names of places: a label item (band 1536, the empty shape 191) per
# town and village of the map text, its river and its stream; the UID name
# list names them.
itemlist {
  static { uid 0x610 shape 191 position { x 43100000 y -1 z 16250000 } }
  static { uid 0x611 shape 191 position { x 40750000 y -1 z 15800000 } }
  static { uid 0x612 shape 191 position { x 42800000 y -1 z 15150000 } }
  static { uid 0x613 shape 191 position { x 43550000 y -1 z 17100000 } }
  static { uid 0x614 shape 191 position { x 43750000 y -1 z 14150000 } }
  static { uid 0x615 shape 191 position { x 41050000 y -1 z 14650000 } }
  static { uid 0x616 shape 191 position { x 40450000 y -1 z 16850000 } }
  static { uid 0x617 shape 191 position { x 41000000 y -1 z 13900000 } }
  static { uid 0x618 shape 191 position { x 41600000 y -1 z 14530000 } }
  static { uid 0x619 shape 191 position { x 43250000 y -1 z 16800000 } }
}

# The other aerodromes of the map text, each in the band of its side's
# aerodromes (the British ones in band 2944, the German one in band 3008),
# turned along their runways.
itemlist {
  static { uid 3162 shape 60 position { x 43700000 y -1 z 16600000 } heading 0x2AAB }
  static { uid 2990 shape 60 position { x 41100000 y -1 z 15100000 } heading 0x471C }
  static { uid 2991 shape 60 position { x 40500000 y -1 z 16400000 } heading 0x38E4 }
}
