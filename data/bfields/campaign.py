#!/usr/bin/env python3
"""Writes the mission battlefields of campaigns 2-4 (game modes 1-3), 7922-792E.

Each campaign flies from an aerodrome of its own side, over ground its game
mode's map shows, against the other side:
- the Jasta (game mode 1, spring 1918): a German squadron at Waldkirch-Field
  on the second stretch of the front (landscape area 1, the area file 6EC3
  holds the aerodrome 3161 and its home point 2551): line patrols, the
  escort of our two-seaters over the British trenches, attacks on British
  observation balloons and on the British aerodrome at Frettecourt;
- summer escorts (game mode 2, summer 1917): a British squadron at
  Saint-Aubry-Field (BBCh of the area file 6EBF, home point 52h): patrols,
  the escort of our reconnaissance two-seaters and of our bombers, the
  strafing of a supply road and an attack on the German aerodrome at
  Eichhof;
- the lone sector (game mode 3, autumn 1917): a British squadron at
  Vaux-Field (2994 of 6EBF, the local map's start point, home point 2577),
  every mission inside the local map: a patrol, an escort, a road strafe
  and an attack on Eichhof.

The missions are laid out as the quick missions are (quick.py): in a frame
of the side, whose origin is the point of the front nearest the aerodrome,
the first axis across the front towards the enemy, the second along it.
Every mission tells the player when its work is done and ends over home as
the quick missions do: the squadron's route passes its goal only once the
goal is met (the patrol's time, the targets, the escorted aircraft back
over our lines), the next point's name reports it, and the route ends over
the home field at a point whose trigger ends the flight (end reason 11, or
2 with the escort lost). The escorts share the quick missions' wait and
its file 7921. The squadron comes from the career record: no count, no
type (the career's aircraft type, game global 21).

Run it from data/bfields after changing a mission: python3 campaign.py
"""

import os

import quick
from quick import (DONE_ESCORT, DONE_PATROL, DONE_TARGETS, END_HOME, END_LOST, ESCORT_FILE, STORE, BALLOON,
                   ESCORT_LOST, end, home, over, place, ref)

# The campaigns' sides: the squadron's aerodrome (its item, place and home
# point), the front's point nearest it, the enemy's aerodrome and the
# aircraft of both sides the missions fly (names fit the side and the
# year: item types 1 and 2 British scouts, 6-8 German; 11 a German and 13
# a British two-seater, 12 a British bomber).
THEATRES = {
    'jasta': dict(side=2, enemy=1, field=3161, field_xz=(426.5, 155.0), home_point=2551,
                  front=(419.25, 155.77), enemy_field=2990, enemy_field_xz=(411.0, 151.0),
                  two_seater=11, enemy_two_seater=13, hunters=(1, 2), enemy_gun=(22, 66), own_gun=(22, 127),
                  lorry=(21, 100),
                  # Its Albatroses need a long run to leave the ground: its
                  # patrols start in the air over the aerodrome.
                  patrol_in_air=True,
                  # The balloon attack's way (places of the frame and
                  # heights): south along our side of the lines, across
                  # them at the flank, round behind the balloons; straight
                  # home from the second.
                  balloon_way=([(-2.5, -4, 900), (0.5, -5.5, 800), (3.5, -3, 700)], None)),
    'escorts': dict(side=1, enemy=2, field=0xBBC, field_xz=(249.5, 259.5), home_point=0x52,
                    front=(254.66, 266.38), enemy_field=0xC7B, enemy_field_xz=(253.0, 276.5),
                    two_seater=13, bomber=12, enemy_two_seater=11, hunters=(6, 7), enemy_gun=(22, 127),
                    own_gun=(22, 66), lorry=(21, 100),
                    # Its Nieuports climb out slowly: its patrols too start
                    # over the aerodrome.
                    patrol_in_air=True,
                    # The road strafe's way round the road's flak (places
                    # of the frame and heights): out along our side of the
                    # lines, across them off to the flank, up behind the
                    # store; home back over our lines at the flank.
                    strafe_way=([(-2, -4.2, 800), (1.4, -5, 700), (3.8, -1.8, 600)], (-1.5, -3, 800)),
                    # The stretch of the enemy's front line the escorted
                    # two-seater photographs: its near and far ends.
                    escort_way=[(1.2, -2.4), (1.2, 1.2)]),
    'sector': dict(side=1, enemy=2, field=2994, field_xz=(245.0, 271.5), home_point=2577,
                   home_offset=(0, -150000), front=(247.0, 273.5), enemy_field=0xC7B,
                   enemy_field_xz=(253.0, 276.5), two_seater=13, enemy_two_seater=11, hunters=(7, 8),
                   enemy_gun=(22, 127), own_gun=(22, 66), lorry=(21, 100),
                   # The local map is small: our side of it is closed up
                   # (its aerodrome 2.8 km from the front), the enemy's a
                   # little; its scouts take off from Eichhof-Field.
                   scale=(0.55, 0.85), scouts_from_field=True,
                   # The road strafe's way, inside the local map: north-west
                   # along our side of the lines, across them at the flank,
                   # round to the road behind the store; straight home.
                   strafe_way=([(-2, -3, 800), (1, -4, 700), (4.2, -1.5, 600)], None),
                   # The escort's stretch of the enemy's front line, and
                   # our side's first point, where the squadron meets the
                   # two-seater: north-west along our side first, as the
                   # aerodrome lies close to the front.
                   escort_way=[(1.2, -2.4), (1.2, 1.2)], escort_first=(-1, -2.4)),
}

# The escorted aircraft, by the squadron's side (as in the quick missions).
ESCORTED = {1: 1200, 2: 1300}
BOMBER_LEAD = {1: 1210, 2: 1310}
# The campaigns' route points start here (the mission tables' start sets
# name the first five).
FIRST_UID = 0x100
# Minutes from a mission's start to the end of a patrol's beat, and the
# file that ends it (the first campaign's, whose UIDs the patrols share).
PATROL_MINUTES = 10
PATROL_FILE = 0x7908


class ScaledFrame(quick.Frame):
    """A side's frame whose places are drawn closer to the front: distances
    across the front on our side by the theatre's first factor, on the
    enemy's by its second (1 and 1 unless the theatre says otherwise)."""
    def __init__(self, side):
        super().__init__(side)
        self.ours, self.theirs = side.get('scale', (1.0, 1.0))

    def at(self, a, b):
        return super().at(a * (self.ours if a < 0 else self.theirs), b)

    def field_a(self):
        """The aerodrome's place across the front, before the scaling."""
        fx, fz = self.s['field_xz']
        return -quick.math.hypot(self.front[0] - fx, self.front[1] - fz) / self.ours


class CampaignMission(quick.Mission):
    def __init__(self, theatre, number, kind, start):
        super().__init__(THEATRES[theatre], number, kind, start)
        self.f = ScaledFrame(THEATRES[theatre])
        # The patrols' own points are 0x100-0x103, 0x10F and 0x1D5.
        self.uid = FIRST_UID if kind is not patrol else 0x110

    def squadron(self, route, a=None, b=None, height=None, type_=None):
        """The player's squadron, from the career record (its count, its
        pilots and its aircraft type): on its field (a None) or in the air."""
        if a is None:
            fx, fz = self.s['field_xz']
            pos = 'position { x %d y -300 z %d }' % (int(round(fx * 100000)), int(round(fz * 100000)) - 20000)
        else:
            pos = self.f.position(a, b, height)
        self.say('airgroup { route ref 0x%X formation 0 %s\n  aircraft { side %d reference 0x%X } }'
                 % (route, pos, self.s['side'], self.s['field']))

    def group(self, count, per, route, a, b, height, types, side, skill, extra='', formation=0, on_ground=False,
              scouts=False):
        """An air group of the campaign: its count and skill as given; the
        enemy's scouts attack what they see."""
        if on_ground:
            pos = 'position { x %d y -300 z %d }' % (a, b)
        else:
            pos = self.f.position(a, b, height)
        typ = types if isinstance(types, str) else 'type %d' % types
        tactics = ' tactics 2' if scouts and side == self.s['enemy'] else ''
        # The enemy's aircraft belong to his aerodrome: where their route
        # ends they fly home to it, and stay over his side of the lines.
        if side == self.s['enemy']:
            extra = ('reference 0x%X ' % self.s['enemy_field'] + extra).strip()
        self.say('airgroup { count %d perelement %d formation %d route ref 0x%X %s\n  aircraft { %s side %d skill %s%s%s } }'
                 % (count, per, formation, route, pos, typ, side, skill, tactics, (' ' + extra) if extra else ''))

    def hunters(self, count, route, a, b, height, skill, extra='', guarding=False):
        """The enemy's scouts: in the air at (a, b), or taking off from
        their aerodrome where the theatre says so (but those guarding a
        place, in the air over it)."""
        h = self.s['hunters']
        types = 'type select(%s)' % ', '.join(str(h[i % 2]) for i in range(count))
        per = 2 if count % 2 == 0 else count
        if self.s.get('scouts_from_field') and not guarding:
            fx, fz = self.s['enemy_field_xz']
            self.group(count, per, route, int(round(fx * 100000)) - 30000, int(round(fz * 100000)) + 30000, 0, types,
                       self.s['enemy'], skill, extra, on_ground=True, scouts=True)
            return
        self.group(count, per, route, a, b, height, types, self.s['enemy'], skill, extra, scouts=True)

    def static(self, uid, shape, a, b, y=-1, band=None):
        x, z = self.f.at(a, b)
        named = 'band %d' % band if band is not None else 'uid 0x%X' % uid
        self.say('static { %s shape %d position { x %d y %d z %d } }' % (named, shape, x, y, z))

    def text(self):
        head = ('# Campaign mission battlefield %X (written by campaign.py: change that and run it).\n'
                % self.number)
        return head + '\n'.join(self.lines).lstrip('\n') + '\n'


def first_point(m):
    """The squadron's first point: 3 km out from its aerodrome towards the
    front (less where the frame closes our side up), 700 m up."""
    return place(m.f.field_a() + 3, 0, 700)


def patrol(m):
    m.comment('''A line patrol: from the aerodrome (or over it, where the theatre's
    aircraft start in the air) up to our side of the front, then up
    and down a beat along it until the patrol's time is done, and home. As
    on the first campaign's patrol (7901), the beat goes from 0x102 to 0x103
    and back (0x103 waits round the home field, which stands: back to
    0x102); from ten minutes on an arrival at either end loads 7908, and
    0x102 goes on to the report that the patrol is over (0x10F), and home to
    the end over the home field. The ends are reached within 1 km. A pair of
    the enemy's scouts comes over the lines to our aerodrome and meets the
    patrol as it climbs; an enemy two-seater works over the front beyond
    it.''')
    (a1, b1), (a2, b2), h = (-1.5, -2.5), (-1.5, 2.5), 1000
    fx, fz = m.s['field_xz']
    x2, z2 = m.f.at(a2, b2)
    rx, rz = x2 - int(round(fx * 100000)), z2 - int(round(fz * 100000))
    first = first_point(m)
    m.say('\n'.join([
        'route {',
        '  point { uid 0x100 %s steer 50000 }' % m.f.position(first['a'], first['b'], first['height']),
        '  point { uid 0x101 %s steer 50000 }' % m.f.position(a1 - 0.5, b1 + 1, h),
        '  point { uid 0x102 %s steer 100000 action 0\n'
        '          trigger { delay %dm timeout 10s file 0x%X } }' % (m.f.position(a1, b1, h), PATROL_MINUTES, PATROL_FILE),
        '  point { uid 0x103 relative 0x%X position { x %d y %d z %d } steer 100000 action 15\n'
        '          trigger { delay %dm file 0x%X } }' % (m.s['field'], rx, h * 100, rz, PATROL_MINUTES, PATROL_FILE),
        '  point { uid 0x10F %s steer 50000 action %d }' % (m.f.position(a2, b2, h), DONE_PATROL),
        m.point(end(END_HOME, uid=0x1D5))[0],
        m.point(home())[0],
        '}']))
    if m.s.get('patrol_in_air'):
        fx, fz = m.s['field_xz']
        m.say('airgroup { route ref 0x100 formation 0 position { x %d y -50000 z %d }\n  aircraft { side %d reference 0x%X } }'
              % (int(round(fx * 100000)), int(round(fz * 100000)), m.s['side'], m.s['field']))
    else:
        m.squadron(0x100)
    fa = m.f.field_a()
    e = m.route([place(fa + 3.5, 0.3, 900), place(fa + 1, -1, 900), place(4, 1.5, 1400, 'action 3')])
    m.hunters(2, e, 0.5, 0.5, 1100, 'select(select(5, 3))')
    t = m.route([place(0.8, -2, 1100), place(0.8, 2, 1100), place(3, 0, 1300, 'action 3')])
    m.group(1, 1, t, 2.5, -2, 1100, m.s['enemy_two_seater'], m.s['enemy'], 5)


def escort(m):
    way = m.s.get('escort_way')
    m.comment('''The escort: our two-seater flies over the enemy's trenches to photograph
    them and back; the squadron, already up, meets it over our side of the
    lines and flies the same way beside it. Three enemy scouts wait over
    their lines for it. The flight's work is done when the two-seater is
    back over our lines; then, or when it is lost, home.''' + ('''
    The two-seater photographs a stretch of the enemy's front line: over
    the lines at its near end, along it (the squadron a little on our side
    of it) and back over our lines from its far end.''' if way else '') + ('''
    They meet first along our side of the lines, north-west of the
    aerodrome.''' if 'escort_first' in m.s else ''))
    escorted = ESCORTED[m.s['side']]
    if way:
        # The stretch's far end is the route's far point, with the straight
        # way's UID; its near end takes one from 0x10A on, as the ground
        # attacks' way round does.
        (a1, b1), (a2, b2) = way
        out = [place(a1, b1, 1300, uid=0x10A), place(a2, b2, 1300)]
        beside = [place(a1 - 0.4, b1, 1400, uid=0x10B), place(a2 - 0.4, b2, 1400)]
    else:
        out, beside = [place(2.5, 0.8, 1300)], [place(2.5, 0.4, 1400)]
    a0, b0 = m.s.get('escort_first', (-1, 0))
    t = m.route([place(a0, b0, 1300)] + out +
                [place(-2.5, 0.8, 1200, 'trigger { file 0x%X }' % ESCORT_FILE), home()])
    r = m.route([place(a0, b0 - 0.4, 1400)] + beside + m.escort_home(-2.5, 0.4, escorted))
    m.squadron(r, -3, -0.4, 1300)
    m.group(1, 1, t, -3.5, 0, 1200, m.s['two_seater'], m.s['side'], 7, 'uid %d' % escorted)
    e = m.route([place(3, 1.5, 1700, 'action 6')])
    m.hunters(3, e, 4, 2, 1700, 'select(select(8, 6, 5))', 'target %d' % escorted)


def bomber_escort(m):
    m.comment('''The bomber escort: three of our bombers go out over the front to a depot
    behind the enemy's lines and back; the squadron meets them over our
    side of the lines, already up, and keeps the enemy's scouts off them all
    the way.
    The flight's work is done when the bombers are back over our lines;
    then, or when the leading bomber is lost, home.''')
    lead = BOMBER_LEAD[m.s['side']]
    depot = 0xA60
    t = m.route([place(-1.5, 0, 1600), place(4, 0, 1600), over(depot, 1500),
                 place(-3, 0, 1500, 'trigger { file 0x%X }' % ESCORT_FILE), home()])
    r = m.route([place(-1.5, 0.5, 1700), place(4, 0.5, 1700)] + m.escort_home(-3, 0.5, lead))
    m.squadron(r, -3, 0.5, 1600)
    m.static(depot, 65, 4.5, -0.3)
    m.group(3, 3, t, -4, 0, 1500, m.s['bomber'], m.s['side'], 6, 'uid select(%d, %d, %d)' % (lead, lead + 1, lead + 2),
            formation=1)
    e = m.route([place(3.5, -1.5, 1900, 'action 6')])
    m.hunters(4, e, 5, -2, 1900, 'select(select(8, 5), select(7, 4))', 'target %d' % lead)


def way_round(m, way, attack, straight):
    """The squadron's route in to its attack: the straight way (a first
    point on our side, then `attack`, the points of the attack and its
    report, then the end over home), or the theatre's way round: `way`
    holds the places (a, b, height) flown before the attack, and a place on
    the way home after it or None. The points the straight way has too
    keep its UIDs (the first, the attack's, the end, then the enemy's
    routes'); the way's others come from 0x10A on."""
    if not way:
        return m.route([straight] + attack + [end(END_HOME)])
    inward, homeward = way
    u = m.uid
    extra = [0x10A + i for i in range(len(inward))]
    first = [place(a, b, h, uid=u if i == 0 else extra[i - 1]) for i, (a, b, h) in enumerate(inward)]
    for i, p in enumerate(attack):
        p['uid'] = u + 1 + i
    home_leg = [place(*homeward, uid=extra[-1])] if homeward else []
    r = m.route(first + attack + home_leg + [end(END_HOME, uid=u + 1 + len(attack))])
    m.uid = u + 2 + len(attack)
    return r


def balloons(m):
    way = m.s.get('balloon_way')
    m.comment('''Balloon attack: two observation balloons hang 600 m over the enemy's
    side of the front, a flak gun below each; the squadron, already up over
    our side, attacks the first and then the second (action 10 each, until
    each is hit), then turns home. A pair of the enemy's scouts guards
    them.''' + ('''
    The squadron flies along our side of the lines to the flank, crosses
    there, and comes in on the balloons from behind them, from the enemy's
    side.''' if way else ''))
    b1, b2 = 0xD48, 0xD49
    r = way_round(m, way, [over(b1, 100, 'action 10'), over(b2, 100, 'action 10'),
                           over(b2, 100, 'action %d' % DONE_TARGETS)], place(-1, 0, 900))
    m.squadron(r, -3, 0, 900)
    for uid, (a, b) in ((b1, (2.5, -1.2)), (b2, (3, 1.2))):
        m.static(uid, BALLOON, a, b, y=-60000)
    m.guns([(2.6, -1.0), (3.1, 1.4)], m.s['enemy_gun'])
    e = m.route([place(4, 0, 1200, 'action 6')])
    m.hunters(2, e, 4.5, 0, 1200, 'select(select(7, 5))')


def road_strafe(m):
    way = m.s.get('strafe_way')
    m.comment('''The road strafe: lorries drive up a road on the enemy's side towards the
    front, to a fuel and ammunition store beside it; the squadron, already
    up over our side, crosses the front and shoots the store up (action 10)
    until it is hit, then turns home. A flak gun stands by the road and a pair of the enemy's
    scouts patrols beyond it.''' + ('''
    The squadron goes round the road's flak: out along our side of the
    lines, over them off to the flank, up behind the store and in on it
    from the enemy's side''' + ('''; home back over our lines at the flank.''' if way[1] else ''' along the
    road; then straight home.''') if way else ''))
    lorries, store = 0x290, 0xD44
    road = m.route([place(5, -1, 0, 'speed 40'), place(4, -0.5, 0), place(3, 0, 0, 'action 17')])
    r = way_round(m, way, [over(store, 400, 'action 10'), over(store, 400, 'action %d' % DONE_TARGETS)],
                  place(-1, 0, 700))
    m.squadron(r, -3, 0, 800)
    m.static(store, STORE, 2.8, -0.4)
    x, z = m.f.at(5, -1)
    lt, ls = m.s['lorry']
    gt, gs = m.s['enemy_gun']
    m.say('groundgroup { count 3 formation 0 route ref 0x%X position { x %d y -1 z %d }\n'
          '  unit { uid select(0x%X, 0x%X, 0x%X) type select(%d, %d, %d) shape select(%d, %d, %d) movecode 5 side %d speed 40 } }'
          % (road, x, z, lorries, lorries + 1, lorries + 2, lt, gt, lt, ls, gs, ls, m.s['enemy']))
    m.guns([(3.3, 0.6)], m.s['enemy_gun'])
    e = m.route([place(3.5, 0.8, 1100, 'action 6')])
    m.hunters(2, e, 4, 1, 1100, 'select(select(6, 4))', guarding=True)


def aerodrome(m):
    m.comment('''The aerodrome attack: the squadron, already up over our side of the
    lines, crosses the front to the enemy's aerodrome and shoots up its
    store (action 10) until it is hit, then turns home. The enemy's scouts
    take off from the aerodrome as the attack comes in; two flak guns guard
    the field.''')
    store = 0xD4C
    fx, fz = m.s['enemy_field_xz']
    # The store beside the runway, 250 m off the field's centre.
    sx, sz = int(round(fx * 100000)) + 25000, int(round(fz * 100000)) - 25000
    r = m.route([place(-0.5, 0, 1000), over(store, 400, 'action 10'), over(store, 400, 'action %d' % DONE_TARGETS),
                 end(END_HOME)])
    m.squadron(r, -3, 0, 1000)
    m.say('static { uid 0x%X shape %d position { x %d y -1 z %d } }' % (store, STORE, sx, sz))
    e = m.route([place(2, 0, 1200, 'action 6')])
    h = m.s['hunters']
    m.group(2, 2, e, int(round(fx * 100000)) - 30000, int(round(fz * 100000)) + 30000, 0,
            'type select(%d, %d)' % h, m.s['enemy'], 'select(select(7, 5))', on_ground=True, scouts=True)
    gt, gs = m.s['enemy_gun']
    for dx, dz in ((40000, -40000), (-40000, 40000)):
        m.say('groundgroup { position { x %d y -1 z %d }\n  unit { type %d shape %d side %d attitude { heading 0 pitch 0 } } }'
              % (int(round(fx * 100000)) + dx, int(round(fz * 100000)) + dz, gt, gs, m.s['enemy']))


# The battlefields: file number, campaign, kind.
MISSIONS = [
    (0x7922, 'jasta', patrol),
    (0x7923, 'jasta', escort),
    (0x7924, 'jasta', balloons),
    (0x7925, 'jasta', aerodrome),
    (0x7926, 'escorts', patrol),
    (0x7927, 'escorts', escort),
    (0x7928, 'escorts', bomber_escort),
    (0x7929, 'escorts', road_strafe),
    (0x792A, 'escorts', aerodrome),
    (0x792B, 'sector', patrol),
    (0x792C, 'sector', escort),
    (0x792D, 'sector', road_strafe),
    (0x792E, 'sector', aerodrome),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for number, theatre, kind in MISSIONS:
        m = CampaignMission(theatre, number, kind, 0)
        kind(m)
        with open(os.path.join(here, '%X.bf' % number), 'w') as f:
            f.write(m.text())


if __name__ == '__main__':
    main()
