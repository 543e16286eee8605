# Mission-event battlefield 31283: an attack placed once for each step of
# the event counter. A pair of enemy two-seaters (type 9) bound for the
# event target in global 47, starting over the event unit's point in
# global 48.
airgroup { count 2 perelement 2 formation 0 position { ref global(48) y 250000 }
  aircraft { type 9 side 2 skill 5 reference global(47) } }
