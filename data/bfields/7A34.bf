# Mission-event world 31284: read in game mode 3 after the dead-world data
# from the second mission of a campaign on. What the mission events work
# on, east of the lines over the local map:
# - three event targets (band 2688: supply depots and a dump);
# - the four candidate routes (first points 447-450, the career record's
#   candidate UIDs), each relative to an event target and going on, by two
#   points far out over the front (455-462), to the point the career
#   record names as a target (451-454): an event's unit takes missions
#   to get there;
# - the two batteries whose state steers the scheduling (3326, 3327);
# - the headquarters whose loss stops the attacks (3167, a store);
# - five posts of the front line (1399-1403, band 1344) that raise the
#   alarm when they are damaged but not wrecked.

itemlist {
  static { uid 2800 shape 65 position { x 25000000 y -1 z 28000000 } }
  static { uid 2801 shape 64 position { x 25200000 y -1 z 28150000 } }
  static { uid 2802 shape 65 position { x 24800000 y -1 z 28250000 } }
}

route { point { uid 447 relative 2800 position { x 0 y 250000 z 600000 } }
        point { uid 455 relative 2800 position { x 1000000 y 250000 z 900000 } }
        point { uid 456 relative 2800 position { x -800000 y 250000 z 1200000 } }
        point { uid 451 relative 2800 position { x 0 y 200000 z -300000 } action 3 } }
route { point { uid 448 relative 2801 position { x 300000 y 250000 z 500000 } }
        point { uid 457 relative 2801 position { x 1100000 y 250000 z 800000 } }
        point { uid 458 relative 2801 position { x -700000 y 250000 z 1100000 } }
        point { uid 452 relative 2801 position { x 0 y 200000 z -200000 } action 3 } }
route { point { uid 449 relative 2802 position { x -300000 y 250000 z 600000 } }
        point { uid 459 relative 2802 position { x 900000 y 250000 z 1000000 } }
        point { uid 460 relative 2802 position { x -900000 y 250000 z 1300000 } }
        point { uid 453 relative 2802 position { x 0 y 200000 z -300000 } action 3 } }
route { point { uid 450 relative 2800 position { x 500000 y 300000 z 900000 } }
        point { uid 461 relative 2800 position { x 1200000 y 300000 z 1000000 } }
        point { uid 462 relative 2800 position { x -600000 y 300000 z 1300000 } }
        point { uid 454 relative 2801 position { x 0 y 250000 z -400000 } action 3 } }

itemlist {
  static { uid 3326 shape 65 position { x 25400000 y -1 z 28400000 } }
  static { uid 3327 shape 65 position { x 24600000 y -1 z 28450000 } }
  static { uid 3167 shape 64 position { x 25100000 y -1 z 28700000 } }
  static { uid 1399 shape 124 position { x 24600000 y -1 z 27750000 } }
  static { uid 1400 shape 124 position { x 24800000 y -1 z 27760000 } }
  static { uid 1401 shape 124 position { x 25000000 y -1 z 27770000 } }
  static { uid 1402 shape 124 position { x 25200000 y -1 z 27760000 } }
  static { uid 1403 shape 124 position { x 25400000 y -1 z 27750000 } }
}
