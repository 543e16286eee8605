# Mission-event battlefield 31284. Empty until the battlefield loader and
# the mission events give it items.
