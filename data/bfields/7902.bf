# Mission battlefield 7902 (30978), named by the demo's mission tables. Empty
# until the battlefield loader gives it items.
