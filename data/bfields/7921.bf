# Quick mission battlefield 7921 (written by quick.py: change that and run it).
# The escort over our lines, loaded by the escorted aircraft's trigger
# in the escort and the bombers missions (and in the campaigns' escorts
# that campaign.py writes): the squadron's wait goes on to the report
# that the escort is over our lines, and home.
route { point ref 0x1E0 point ref 0x1E3 }
route { point ref 0x1E1 point ref 0x1E3 }
