# The patrol over (7908), loaded by the triggers at either end of the
# campaign patrol's beat (7901's 0x102 and 0x103, and the same points of
# the other campaigns' patrols 7922, 7926 and 792B) once the patrol's time
# is done: the beat goes on from 0x102 to the report that the patrol is
# over, and home.
route { point ref 0x102 point ref 0x10F }
