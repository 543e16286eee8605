# The mission set-up's preview battlefield (28360). Empty until the
# battlefield loader gives it items.
