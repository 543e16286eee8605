# Campaign mission battlefield 7926 (written by campaign.py: change that and run it).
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
  point { uid 0x100 position { x 25130000 y -70000 z 26190000 } steer 50000 }
  point { uid 0x101 position { x 25226000 y -100000 z 26568000 } steer 50000 }
  point { uid 0x102 position { x 25176000 y -100000 z 26668000 } steer 100000 action 0
          trigger { delay 10m timeout 10s file 0x7908 } }
  point { uid 0x103 relative 0xBBC position { x 626000 y 100000 z 418000 } steer 100000 action 15
          trigger { delay 10m file 0x7908 } }
  point { uid 0x10F position { x 25576000 y -100000 z 26368000 } steer 50000 action 18 }
  point { uid 0x1D5 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point ref 0x52
}
airgroup { route ref 0x100 formation 0 position { x 24950000 y -50000 z 25950000 }
  aircraft { side 1 reference 0xBBC } }
route {
  point { uid 0x110 position { x 25184000 y -90000 z 26212000 } steer 50000 }
  point { uid 0x111 position { x 24930000 y -90000 z 26090000 } steer 50000 }
  point { uid 0x112 position { x 25826000 y -140000 z 26868000 } steer 50000 action 3 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x110 position { x 25536000 y -110000 z 26648000 }
  aircraft { type select(6, 7) side 2 skill select(select(5, 3)) tactics 2 reference 0xC7B } }
route {
  point { uid 0x113 position { x 25354000 y -110000 z 26822000 } steer 50000 }
  point { uid 0x114 position { x 25674000 y -110000 z 26582000 } steer 50000 }
  point { uid 0x115 position { x 25646000 y -130000 z 26878000 } steer 50000 action 3 }
}
airgroup { count 1 perelement 1 formation 0 route ref 0x113 position { x 25456000 y -110000 z 26958000 }
  aircraft { type 11 side 2 skill 5 reference 0xC7B } }
