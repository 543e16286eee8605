# The mission set-up's preview battlefield (28360): what the preview shows,
# the home airfield (at Bellecourt-Field, as in the area file) with one
# aircraft of the type in global 21 standing on the ground beside it
# (300 above the ground where it stands, as the squadron's aircraft do). Its
# crew kind 2 makes it the player's, so the view tracks it.

# The gun AI's globals 25 and 26 as the program starts them. They are
# never reset between missions, and a mission's own file may set them
# (the front's guns of the first campaign's second step): set here, they
# hold for that mission alone, not for every mission flown after it.
setval 25 = 0
setval 26 = 0
static { shape 60 position { x 23350000 y -1 z 26600000 } }
airgroup { count 1 perelement 1 position { x 23350000 y -300 z 26580000 }
  aircraft { side 1 crew 2 } }
