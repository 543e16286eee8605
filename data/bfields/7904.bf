# Mission battlefield 7904 (30980), named by the demo's mission tables. Empty
# until the battlefield loader gives it items.
