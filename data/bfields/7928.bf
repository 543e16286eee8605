# Campaign mission battlefield 7928 (written by campaign.py: change that and run it).
# The bomber escort: three of our bombers go out over the front to a depot
# behind the enemy's lines and back; the squadron meets them over our
# side of the lines, already up, and keeps the enemy's scouts off them all
# the way.
# The flight's work is done when the bombers are back over our lines;
# then, or when the leading bomber is lost, home.
route {
  point { uid 0x100 position { x 25376000 y -160000 z 26518000 } steer 50000 }
  point { uid 0x101 position { x 25706000 y -160000 z 26958000 } steer 50000 }
  point { uid 0x102 relative 0xA60 position { x 0 y 150000 z 0 } steer 50000 }
  point { uid 0x103 position { x 25286000 y -150000 z 26398000 } steer 50000 trigger { file 0x7921 } }
  point ref 0x52
}
route {
  point { uid 0x1E2 relative 0x4BA position { x 0 y 30000 z 0 } steer 50000 action 2 }
  point { uid 0x104 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 2 } }
}
route {
  point { uid 0x1E3 position { x 25326000 y -150000 z 26368000 } steer 50000 action 4 }
  point { uid 0x105 relative 0xBBC position { x 0 y 30000 z -200000 } steer 50000 action 25
          trigger { setval 85 = 11 } }
}
route {
  point { uid 0x1E1 relative 0x4BA position { x 0 y 30000 z 0 } steer 50000 action 15 trigger { } }
  point ref 0x1E2
}
route {
  point { uid 0x106 position { x 25416000 y -170000 z 26488000 } steer 50000 }
  point { uid 0x107 position { x 25746000 y -170000 z 26928000 } steer 50000 }
  point { uid 0x1E0 position { x 25326000 y -150000 z 26368000 } steer 50000 trigger { } }
  point ref 0x1E1
}
airgroup { route ref 0x106 formation 0 position { x 25326000 y -160000 z 26368000 }
  aircraft { side 1 reference 0xBBC } }
static { uid 0xA60 shape 65 position { x 25712000 y -1 z 27016000 } }
airgroup { count 3 perelement 3 formation 1 route ref 0x100 position { x 25226000 y -150000 z 26318000 }
  aircraft { type 12 side 1 skill 6 uid select(1210, 1211, 1212) } }
route {
  point { uid 0x108 position { x 25556000 y -190000 z 27008000 } steer 50000 action 6 }
}
airgroup { count 4 perelement 2 formation 0 route ref 0x108 position { x 25606000 y -190000 z 27158000 }
  aircraft { type select(6, 7, 6, 7) side 2 skill select(select(8, 5), select(7, 4)) tactics 2 reference 0xC7B target 1210 } }
