# Campaign mission battlefield 792B (written by campaign.py: change that and run it).
# A line patrol: from the aerodrome (or over it, where the theatre's
# aircraft start in the air) up to our side of the front, then up
# and down a beat along it until the patrol's time is done, and home. As
# on the first campaign's patrol (7901), the beat goes from 0x102 to 0x103
# and back (0x103 waits round the home field, which stands: back to
# 0x102); from ten minutes on an arrival at either end loads 7908, and
# 0x102 goes on to the report that the patrol is over (0x10F), and home to
# the end over the home field. The ends are reached within 1 km. A pair of
# the enemy's scouts comes over the lines to our aerodrome and meets the
# patrol as it climbs; an enemy two-seater works over the front beyond
# it.
route {
  point { uid 0x100 position { x 24616673 y -70000 z 27266673 } steer 50000 }
  point { uid 0x101 position { x 24516152 y -100000 z 27378284 } steer 50000 }
  point { uid 0x102 position { x 24464887 y -100000 z 27468440 } steer 100000 action 0
          trigger { delay 10m timeout 10s file 0x7908 } }
  point { uid 0x103 relative 0xBB2 position { x 318440 y 100000 z -35113 } steer 100000 action 15
          trigger { delay 10m file 0x7908 } }
  point { uid 0x10F position { x 24818440 y -100000 z 27114887 } steer 50000 action 18 }
  point { uid 0x1D5 relative 0xBB2 position { x 0 y 30000 z -150000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point ref 0xA11
}
airgroup { route ref 0x100 formation 0 position { x 24500000 y -300 z 27130000 }
  aircraft { side 1 reference 0xBB2 } }
route {
  point { uid 0x110 position { x 24657331 y -90000 z 27264905 } steer 50000 }
  point { uid 0x111 position { x 24468180 y -90000 z 27259602 } steer 50000 }
  point { uid 0x112 position { x 25046482 y -140000 z 27484350 } steer 50000 action 3 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x110 position { x 25270000 y -300 z 27680000 }
  aircraft { type select(7, 8) side 2 skill select(select(5, 3)) tactics 2 reference 0xC7B } }
route {
  point { uid 0x113 position { x 24606662 y -110000 z 27539505 } steer 50000 }
  point { uid 0x114 position { x 24889505 y -110000 z 27256662 } steer 50000 }
  point { uid 0x115 position { x 24880312 y -130000 z 27530312 } steer 50000 action 3 }
}
airgroup { count 1 perelement 1 formation 0 route ref 0x113 position { x 24708839 y -110000 z 27641682 }
  aircraft { type 11 side 2 skill 5 reference 0xC7B } }
