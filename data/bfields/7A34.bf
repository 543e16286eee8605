# Mission-event world 31284: read in game mode 3 after the dead-world data
# from the second mission of a campaign on. What the mission events work
# on, east of the lines and inside the local map (x 243.5-255.4 km, z
# 269.4-278.4 km), so that the events' units and markers show on it, in
# its north-eastern corner, away from the lone sector's aerodrome:
# - three event targets (band 2688: supply depots and a dump);
# - the four candidate routes (first points 447-450, the career record's
#   candidate UIDs), each relative to an event target and going on, by two
#   points across the sector to its far corners (455-462; 22-26 km before
#   the last leg, as long as the routes far out over the front were), to
#   the point the career record names as a target (451-454): an event's
#   unit takes missions to get there;
# - the two batteries whose state steers the scheduling (3326, 3327);
# - the headquarters whose loss stops the attacks (3167, a store);
# - five posts of the enemy's front line (1399-1403, band 1344) that
#   raise the alarm when they are damaged but not wrecked.

itemlist {
  static { uid 2800 shape 65 position { x 25420000 y -1 z 27560000 } }
  static { uid 2801 shape 64 position { x 25460000 y -1 z 27390000 } }
  static { uid 2802 shape 65 position { x 25150000 y -1 z 27780000 } }
}

route { point { uid 447 relative 2800 position { x 0 y 250000 z 80000 } }
        point { uid 455 relative 2800 position { x -1030000 y 250000 z -570000 } }
        point { uid 456 relative 2800 position { x 80000 y 250000 z 240000 } }
        point { uid 451 relative 2800 position { x 0 y 200000 z -150000 } action 3 } }
route { point { uid 448 relative 2801 position { x 40000 y 250000 z 100000 } }
        point { uid 457 relative 2801 position { x -1070000 y 250000 z 400000 } }
        point { uid 458 relative 2801 position { x 40000 y 250000 z -410000 } }
        point { uid 452 relative 2801 position { x 0 y 200000 z -150000 } action 3 } }
route { point { uid 449 relative 2802 position { x 80000 y 250000 z -50000 } }
        point { uid 459 relative 2802 position { x -750000 y 250000 z -800000 } }
        point { uid 460 relative 2802 position { x 360000 y 250000 z -230000 } }
        point { uid 453 relative 2802 position { x 0 y 200000 z -200000 } action 3 } }
route { point { uid 450 relative 2800 position { x -100000 y 300000 z 50000 } }
        point { uid 461 relative 2800 position { x -1040000 y 300000 z -160000 } }
        point { uid 462 relative 2800 position { x 60000 y 300000 z -570000 } }
        point { uid 454 relative 2801 position { x 0 y 250000 z -120000 } action 3 } }

itemlist {
  static { uid 3326 shape 65 position { x 25390000 y -1 z 27800000 } }
  static { uid 3327 shape 65 position { x 24620000 y -1 z 27760000 } }
  static { uid 3167 shape 64 position { x 25500000 y -1 z 27800000 } }
  static { uid 1399 shape 124 position { x 24480000 y -1 z 27680000 } }
  static { uid 1400 shape 124 position { x 24630000 y -1 z 27530000 } }
  static { uid 1401 shape 124 position { x 24780000 y -1 z 27380000 } }
  static { uid 1402 shape 124 position { x 24930000 y -1 z 27230000 } }
  static { uid 1403 shape 124 position { x 25080000 y -1 z 27080000 } }
}
