# Mission-event battlefield 31288. Empty until the battlefield loader and
# the mission events give it items.
