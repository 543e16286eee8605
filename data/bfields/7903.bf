# Mission battlefield 7903 (30979), named by the demo's mission tables. Empty
# until the battlefield loader gives it items.
