# Mission-event battlefield 31287: an enemy patrol scheduled from the
# career's first time budget. Its leader is the event's unit: global 10
# aircraft (the event's count) fly the event's route from the point in
# global 49 on toward global 50.
airgroup { count global(10) perelement 2 formation 0 route ref global(50) position { ref global(49) }
  aircraft { type 7 side 2 skill 6 } }
