# Mission battlefield 7901 (30977), named by the demo's mission tables. Empty
# until the battlefield loader gives it items.
