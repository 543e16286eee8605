# The escort over our lines (7909), loaded by the trigger of the campaign
# escort's bombers back over our lines (7902's 0x1D3): the squadron's wait
# (both its points) goes on to the report that the escort is over our
# lines, and home.
route { point ref 0x113 point ref 0x1D7 }
route { point ref 0x1D6 point ref 0x1D7 }
