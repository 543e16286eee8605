# Area file 1 (battlefield 28351): what every mission over this part of the
# front shares. The squadron's home airfield (UID 50h, the career record's
# base) with its home point (51h), a village of farmhouses and barns beside
# it, trees, and two anti-aircraft guns guarding the field.

# The gun AI's globals 25 and 26 as the program starts them. They are
# never reset between missions, and a mission's own file may set them
# (the front's guns of the first campaign's second step): set here, they
# hold for that mission alone, not for every mission flown after it.
setval 25 = 0
setval 26 = 0

# The airfield (Bellecourt-Field of the landscape's map text, 233.5 km east
# and 266.0 km north) and the point the squadron flies home to, 2 km short
# of the field and 300 m above it (a point's position relative to an item
# is an offset from that item, so its height is up from the field). Things
# on the ground stand at y -1: one unit above the ground where they are.
static { uid 0x50 shape 60 position { x 23350000 y -1 z 26600000 } }
route { point { uid 0x51 relative 0x50 position { x 0 y 30000 z -200000 } action 25 } }

# The village, north-east of the field.
itemlist {
  static { shape 64 position { ref 0x50 rel { x 150000 z 240000 } y -1 } }
  static { shape 64 position { ref 0x50 rel { x 162000 z 251000 } y -1 } }
  static { shape 64 position { ref 0x50 rel { x 141000 z 262000 } y -1 } }
  static { shape 65 position { ref 0x50 rel { x 171000 z 238000 } y -1 } }
  static { shape 65 position { ref 0x50 rel { x 133000 z 247000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 120000 z 230000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 126000 z 275000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x 185000 z 268000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -60000 z 90000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -64000 z 97000 } y -1 } }
  static { shape 40 position { ref 0x50 rel { x -55000 z 101000 } y -1 } }
}

# Two anti-aircraft guns at the field's northern edge, clear of the take-off
# runs of every line-up.
groundgroup { position { ref 0x50 rel { x 45000 z 65000 } y -1 }
  unit { type 22 shape 66 side 1 attitude { heading 0 pitch 0 } } }
groundgroup { position { ref 0x50 rel { x -50000 z 90000 } y -1 }
  unit { type 22 shape 66 side 1 attitude { heading 0x8000 pitch 0 } } }

# The names of places: a label item (band 1536, the empty shape 191) per
# named town and village of the landscape's map text, the stream that
# crosses the local map, and Vaux, the village by Vaux-Field (the fourth
# campaign's home), just south-east of the aerodrome; the UID name list
# names them.
itemlist {
  static { uid 0x600 shape 191 position { x 23820000 y -1 z 27100000 } }
  static { uid 0x601 shape 191 position { x 25300000 y -1 z 28450000 } }
  static { uid 0x602 shape 191 position { x 23100000 y -1 z 26250000 } }
  static { uid 0x603 shape 191 position { x 24650000 y -1 z 26300000 } }
  static { uid 0x604 shape 191 position { x 26200000 y -1 z 27900000 } }
  static { uid 0x605 shape 191 position { x 24150000 y -1 z 29100000 } }
  static { uid 0x606 shape 191 position { x 25150000 y -1 z 27450000 } }
  static { uid 0x607 shape 191 position { x 24550000 y -1 z 27100000 } }
}

# What the maps mark, on the local map of game mode 3 (x 243.5-255.4 km,
# z 269.4-278.4 km): the start point of the local route (2994: Vaux-Field
# of the map text, the aerodrome of the fourth campaign, in the Allied
# aerodromes' band) and its companion that is never shown (2995) on the
# Allied side; a depot of the
# event-target band (2760: the missions' own targets keep 2688 on), an
# item of band 3776 and an enemy lorry by the road (700, in the enemy
# ground units' band 640), which mission events of game mode 3 can name;
# a battery (band 3264), a store (band 3648) and a friendly post (band
# 1344) beside the front.
itemlist {
  static { uid 2994 shape 60 position { x 24500000 y -1 z 27150000 } heading 0x6000 }
  static { uid 2995 shape 124 position { x 24600000 y -1 z 27200000 } }
  static { uid 2760 shape 65 position { x 25260000 y -1 z 27790000 } }
  static { uid 3776 shape 65 position { x 25200000 y -1 z 27650000 } }
  static { band 3264 shape 65 position { x 25350000 y -1 z 27200000 } }
  static { band 3648 shape 64 position { x 24700000 y -1 z 27750000 } }
  static { band 1344 shape 64 position { x 24450000 y -1 z 27000000 } }
}
groundgroup { position { x 24850000 y -1 z 27600000 }
  unit { uid 700 type 21 shape 100 side 2 attitude { heading 0x4000 pitch 0 } } }

# Two barns of the village at the home field are stores (band 3648).
itemlist {
  static { band 3648 shape 65 position { ref 0x50 rel { x 200000 z 300000 } y -1 } }
  static { band 3648 shape 65 position { ref 0x50 rel { x 215000 z 310000 } y -1 } }
}

# The aerodromes of the landscape's map text, each in the band of its
# side's aerodromes: the Allied ones in band 2944, the German ones in band
# 3008 (where an aircraft comes down is told by the nearest of them). The
# home field's own item is 50h; BBDh marks it in its band. Vaux-Field is
# 2994 (above); the others are airfields with their hangars, turned along
# their runways: Saint-Aubry-Field (BBCh, the third campaign's aerodrome),
# Herzfeld-Field, Oberweiler-Field and Eichhof-Field (C7Bh, on the local
# map).
itemlist {
  static { uid 0xBBD shape 191 position { ref 0x50 y -1 } }
  static { uid 0xBBC shape 60 position { x 24950000 y -1 z 25950000 } heading 0x5555 }
  static { uid 0xC7D shape 60 position { x 24900000 y -1 z 28850000 } heading 0x2AAB }
  static { uid 0xC7C shape 60 position { x 26400000 y -1 z 28300000 } heading 0x471C }
  static { uid 0xC7B shape 60 position { x 25300000 y -1 z 27650000 } heading 0x4000 }
}

# The home points of the third and fourth campaigns' aerodromes, as 51h is
# the home field's: Saint-Aubry-Field's (52h) 2 km short of the field,
# Vaux-Field's (2577) 1.5 km short, inside the local map; each 300 m above
# its field, landing.
route { point { uid 0x52 relative 0xBBC position { x 0 y 30000 z -200000 } action 25 } }
route { point { uid 2577 relative 2994 position { x 0 y 30000 z -150000 } action 25 } }
