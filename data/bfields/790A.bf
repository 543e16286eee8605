# The ground attack's time over (790A), loaded by the trigger of the
# campaign ground attack's attack point (7903's 0x122) 12 minutes into the
# mission: the attack point goes on to the end of the attack, whose time
# has long passed, so an attack still held there is given up (on past that
# end, with the report that it is broken off, to the end over home).
route { point ref 0x122 point ref 0x142 }
