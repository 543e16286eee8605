# Area file 3 (battlefield 28353): what every mission over this part of the
# front shares. Its items come with the battlefield loader; until then the
# file is an empty battlefield.

# The gun AI's globals 25 and 26 as the program starts them. They are
# never reset between missions, and a mission's own file may set them
# (the front's guns of the first campaign's second step): set here, they
# hold for that mission alone, not for every mission flown after it.
setval 25 = 0
setval 26 = 0
