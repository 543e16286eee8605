# Mission-event battlefield 31285: the marker of a destroyed target (its
# UID in global 49): debris where it stood. The marker's UID goes into the
# career record; when the marker is damaged in a flight, the target counts
# as rebuilt.
static { band 2944 shape 42 position { ref global(49) y -1 } }
