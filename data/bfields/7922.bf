# Campaign mission battlefield 7922 (written by campaign.py: change that and run it).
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
  point { uid 0x100 position { x 42351678 y -70000 z 15531684 } steer 50000 }
  point { uid 0x101 position { x 42108040 y -100000 z 15406716 } steer 50000 }
  point { uid 0x102 position { x 42047758 y -100000 z 15312556 } steer 100000 action 0
          trigger { delay 10m timeout 10s file 0x7908 } }
  point { uid 0x103 relative 0xC59 position { x -549436 y 100000 z 309760 } steer 100000 action 15
          trigger { delay 10m file 0x7908 } }
  point { uid 0x10F position { x 42100564 y -100000 z 15809760 } steer 50000 action 18 }
  point { uid 0x1D5 relative 0xC59 position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
  point ref 0x9F7
}
airgroup { route ref 0x100 formation 0 position { x 42650000 y -50000 z 15500000 }
  aircraft { side 2 reference 0xC59 } }
route {
  point { uid 0x110 position { x 42305126 y -90000 z 15566797 } steer 50000 }
  point { uid 0x111 position { x 42539998 y -90000 z 15411121 } steer 50000 }
  point { uid 0x112 position { x 41543079 y -140000 z 15768406 } steer 50000 action 3 }
}
airgroup { count 2 perelement 2 formation 0 route ref 0x110 position { x 41880560 y -110000 z 15632001 }
  aircraft { type select(1, 2) side 1 skill select(select(5, 3)) tactics 2 reference 0xBAE } }
route {
  point { uid 0x113 position { x 41824325 y -110000 z 15386568 } steer 50000 }
  point { uid 0x114 position { x 41866570 y -110000 z 15784330 } steer 50000 }
  point { uid 0x115 position { x 41626678 y -130000 z 15608684 } steer 50000 action 3 }
}
airgroup { count 1 perelement 1 formation 0 route ref 0x113 position { x 41655276 y -110000 z 15404522 }
  aircraft { type 13 side 1 skill 5 reference 0xBAE } }
