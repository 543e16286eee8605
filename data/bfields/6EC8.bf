# The mission set-up's preview battlefield (28360): what the preview shows,
# the home airfield with one aircraft of the type in global 21 standing on
# the ground beside it (300 below ground level: on the ground). Its crew
# kind 2 makes it the player's, so the view tracks it.
static { shape 60 position { x 8388608 y 0 z 8388608 } }
airgroup { count 1 perelement 1 position { x 8388608 y -300 z 8368608 }
  aircraft { side 1 crew 2 } }
