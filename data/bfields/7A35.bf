# Mission-event battlefield 31285. Empty until the battlefield loader and
# the mission events give it items.
