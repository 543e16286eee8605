# Area file 4 (battlefield 28354): what every mission over this part of the
# front shares. Its items come with the battlefield loader; until then the
# file is an empty battlefield.
