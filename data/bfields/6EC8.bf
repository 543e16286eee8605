# The mission set-up's preview battlefield (28360): what the preview shows.
# The aircraft of the type in global 21 standing on the ground needs the
# air groups of the loader; until they are read the preview shows the home
# airfield alone.
static { shape 60 position { x 8388608 y 0 z 8388608 } }
