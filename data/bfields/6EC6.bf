# Area file 8 (battlefield 28358): what every mission over this part of the
# front shares. Its items come with the battlefield loader; until then the
# file is an empty battlefield.
