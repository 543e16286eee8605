# Area file 3 (battlefield 28353): what every mission over this part of the
# front shares. Its items come with the battlefield loader; until then the
# file is an empty battlefield.
