# Mission-event battlefield 31283. Empty until the battlefield loader and
# the mission events give it items.
