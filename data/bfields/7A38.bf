# Mission-event battlefield 31288: an enemy raid on an event target,
# scheduled from the career's second time budget: global 10 two-seaters
# fly the event's route from global 49 on toward global 50.
airgroup { count global(10) perelement 2 formation 0 route ref global(50) position { ref global(49) }
  aircraft { type 9 side 2 skill 5 } }
