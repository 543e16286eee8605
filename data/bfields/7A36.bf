# Mission-event battlefield 31286. Empty until the battlefield loader and
# the mission events give it items.
