# Mission-event battlefield 31287. Empty until the battlefield loader and
# the mission events give it items.
