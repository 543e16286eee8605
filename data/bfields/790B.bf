# The airfield attack's time over (790B), loaded by the trigger of the
# campaign airfield attack's strafing point (7904's 0x132) 12 minutes into
# the mission: the strafing point goes on to the end of the attack, whose
# time has long passed, so a run still held there is given up (on past that
# end, with the report that it is broken off, to the end over home).
route { point ref 0x132 point ref 0x142 }
