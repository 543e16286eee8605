#!/usr/bin/env python3
"""Writes the quick missions' battlefields 7910-791F (QUICK01.BF-QUICK16.BF).

Entries 0-7 of the quick-mission table are flown by the Allied squadron from
Bellecourt-Field (scenarios 0, 1, 4 and 5), entries 8-15 by the German
squadron from Herzfeld-Field (scenarios 2 and 3, "the other side"). Each
entry is a mission of its own kind, in the list order of the mission list:
a dawn patrol, an escort of a two-seater, the strafing of a supply road, a
raid on the enemy's aerodrome, balloon busting, holding the sector, an
evening sweep and meeting the bombers.

Every mission is laid out in a frame of its side: the origin is the point
of the front between the two aerodromes (244.0 km east, 277.0 km north),
the first axis points across the front towards the enemy, the second along
it, to the right when facing the enemy. A place is (a, b) kilometres on
those axes, a height metres above the ground. So the Allied and the German
missions of one kind have the same shape, each flown from its own side, and
the enemy and the targets lie where a player who follows the route meets
them within a few minutes.

Every mission tells the player when its work is done and sends him home:
the squadron's route passes its goal (the patrol's time, the targets, the
escorted aircraft back over our lines) only once the goal is met, and the
next point's name, reported on arrival, says so ("patrol over", "targets
hit", "escort over our lines", or "escort lost" when the escorted aircraft
is down). The route then ends over the home field, at a point of the
mission's own whose trigger ends the flight: end reason 11 (home) when the
goal was met, 2 when it was lost. The names are entries 18, 19, 4 and 2 of
the route point names (list 2900).

Run it from data/bfields after changing a mission: python3 quick.py
"""

import math
import os

FRONT = (244.0, 277.0)  # km: the front between the two aerodromes
# Shapes and item types of each side.
SIDES = {
    'allied': dict(side=1, enemy=2, field=0x50, field_xz=(233.5, 266.0), enemy_field=0xC7D,
                   enemy_field_xz=(249.0, 288.5), home_point=None, fighter=0, escort_pair=(1, 2),
                   two_seater=13, bomber=12, raider=12, hunters=(7, 8), enemy_gun=(22, 127),
                   own_gun=(22, 66), lorry=(21, 100)),
    'german': dict(side=2, enemy=1, field=0xC7D, field_xz=(249.0, 288.5), enemy_field=0x50,
                   enemy_field_xz=(233.5, 266.0), home_point=0x19F, fighter=7, escort_pair=(7, 8),
                   two_seater=11, bomber=19, raider=10, hunters=(1, 2), enemy_gun=(22, 66),
                   own_gun=(22, 127), lorry=(21, 100)),
}
BALLOON = 71
STORE = 70      # a fuel and ammunition store: two huts, a tank and a trench


# Route point names (list 2900 by action code): the point after a goal
# is given the action whose name reports it; the actions all advance.
DONE_PATROL = 18   # "patrol over, return home"
DONE_TARGETS = 19  # "targets hit, return home"
DONE_ESCORT = 4    # "escort over our lines, return home"
ESCORT_LOST = 2    # "escort lost, return home"
# End reasons the last point sets on arrival: home with the work done, or
# with the escort lost.
END_HOME = 11
END_LOST = 2
# The escort's and the bombers' branch: one set of UIDs for all four
# missions, so one file (ESCORT_FILE, loaded by the escorted aircraft's
# trigger when it is back over our lines) turns the squadron's waiting
# loop towards home.
OVER_LINES, WAIT, LOST, ESCORT_DONE = 0x1E0, 0x1E1, 0x1E2, 0x1E3
ESCORT_FILE = 0x7921
QUICK_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'campaign', 'quick.txt')


def start_times():
    """The start time of day (seconds) of each quick battlefield, from the
    quick-mission table."""
    times = {}
    with open(QUICK_TABLE) as f:
        for line in f:
            cols = line.split()
            if len(cols) > 7 and cols[0].isdigit():
                times.setdefault(int(cols[7], 16), int(cols[2]))
    return times


def clock(seconds):
    """A time operand: the time of day in hours, minutes and seconds."""
    return '%dh %dm %ds' % (seconds // 3600, seconds // 60 % 60, seconds % 60)


class Frame:
    def __init__(self, side):
        """A side by its name in SIDES, or a side of its own (a dict with
        the keys of SIDES and its own 'front' point)."""
        s = SIDES[side] if isinstance(side, str) else side
        self.front = s.get('front', FRONT)
        fx, fz = s['field_xz']
        ax, az = self.front[0] - fx, self.front[1] - fz
        n = math.hypot(ax, az)
        self.u = (ax / n, az / n)               # towards the enemy
        self.v = (self.u[1], -self.u[0])        # along the front, to the right
        self.s = s

    def at(self, a, b):
        """World x and z (centimetres) of a place (a, b) of the frame."""
        x = self.front[0] + a * self.u[0] + b * self.v[0]
        z = self.front[1] + a * self.u[1] + b * self.v[1]
        return int(round(x * 100000)), int(round(z * 100000))

    def position(self, a, b, height):
        """A position list: negative y is a height above the ground."""
        x, z = self.at(a, b)
        return 'position { x %d y %d z %d }' % (x, -int(height * 100), z)

    def heading(self, a, b):
        """The 16-bit heading along (a, b) of the frame."""
        x = a * self.u[0] + b * self.v[0]
        z = a * self.u[1] + b * self.v[1]
        return int(round(math.atan2(x, z) / (2 * math.pi) * 65536)) & 0xFFFF


# Route points: a place (a, b) at a height, a point over an item, the home
# point of the side, the mission's own end over the home field, or a point
# already written.
def place(a, b, height, extra='', uid=None):
    return dict(kind='place', a=a, b=b, height=height, extra=extra, uid=uid)


def over(item, height, extra='', uid=None):
    return dict(kind='over', item=item, height=height, extra=extra, uid=uid)


def home():
    return dict(kind='home')


def end(reason, uid=None):
    return dict(kind='end', reason=reason, uid=uid)


def ref(uid):
    return dict(kind='ref', uid=uid)


class Mission:
    def __init__(self, side, number, kind, start):
        self.f = Frame(side)
        self.s = self.f.s
        self.side = side
        self.number = number
        self.kind = kind
        self.start = start
        self.lines = []
        self.uid = 0x180

    def next_uid(self):
        u = self.uid
        self.uid += 1
        return u

    def say(self, text):
        self.lines.append(text)

    def comment(self, text):
        self.say('')
        for line in text.strip().split('\n'):
            self.say('# ' + line.strip())

    def point(self, p):
        """One route point's line; returns it and its UID."""
        if p['kind'] == 'home':
            uid = self.s['home_point'] or 0x51
            return '  point ref 0x%X' % uid, uid
        if p['kind'] == 'ref':
            return '  point ref 0x%X' % p['uid'], p['uid']
        uid = p['uid'] if p['uid'] is not None else self.next_uid()
        if p['kind'] == 'end':
            # Where the home point lies (2 km short of the field, 300 m
            # above it, unless the side says otherwise).
            hx, hz = self.s.get('home_offset', (0, -200000))
            return ('  point { uid 0x%X relative 0x%X position { x %d y 30000 z %d } steer 50000 action 25\n'
                    '          trigger { setval 85 = %d } }' % (uid, self.s['field'], hx, hz, p['reason'])), uid
        extra = p['extra']
        if p['kind'] == 'over':
            return ('  point { uid 0x%X relative 0x%X position { x 0 y %d z 0 } steer 50000 %s}'
                    % (uid, p['item'], int(p['height'] * 100), (extra + ' ') if extra else '')), uid
        if p['height'] > 0:
            # An aircraft arrives within 500 m (otherwise within its
            # speed, which a climbing machine may circle round for ever).
            extra = ('steer 50000 ' + extra).strip()
        return ('  point { uid 0x%X %s %s}' % (uid, self.f.position(p['a'], p['b'], p['height']),
                                              (extra + ' ') if extra else '')), uid

    def route(self, points):
        """Writes a route; returns its first UID."""
        out = ['route {']
        first = None
        for p in points:
            line, uid = self.point(p)
            out.append(line)
            first = first if first is not None else uid
        out.append('}')
        self.say('\n'.join(out))
        return first

    def scenario(self):
        """The enemy by the quick mission's scenario (global 60): the skill
        of its pilots into global 61 (a quiet sector 3, a busy one and the
        German squadron's own 6, against the aces 11), and one more aircraft
        in each enemy group in a busy sector, two more outnumbered."""
        self.say('setval 61 = select(global(60), 3, 6, 6, 11, 11, 6)')

    def home_point(self):
        """The German squadron's home point, like the area file's 51h of
        Bellecourt-Field: 2 km short of the field, 300 m above it, landing."""
        if self.s['home_point'] is None:
            return
        self.say('route { point { uid 0x%X relative 0x%X position { x 0 y 30000 z -200000 } action 25 } }'
                 % (self.s['home_point'], self.s['field']))

    def patrol(self, a, b, minutes):
        """A patrol beat between two places along the lines until `minutes`
        after the mission's start: each arrival at the second place goes
        back to the first (action 5) while the time lasts, the ammunition
        holds and the aircraft is whole; then the next point, over the
        second place, reports the patrol over."""
        (a1, b1), (a2, b2), h = a, b, 1000
        return [place(a1, b1, h, 'action 5'), place(a2, b2, h, 'action 5'),
                place(a2, b2, h, 'action %d time %s' % (DONE_PATROL, clock(self.start + minutes * 60)))]

    def escort_home(self, a, b, escorted):
        """The squadron's end of an escort: back over our lines at (a, b) it
        waits for the escorted aircraft (action 15 round a point over it,
        back to the place while it flies), until the escorted aircraft's own
        trigger over our lines loads ESCORT_FILE (the wait goes on to the
        report that the escort is over our lines) or it is down (on to the
        report that it is lost). The places and reports are silent or said
        once: the wait's two points carry empty triggers."""
        self.route([over(escorted, 300, 'action %d' % ESCORT_LOST, uid=LOST), end(END_LOST)])
        self.route([place(a, b, 1500, 'action %d' % DONE_ESCORT, uid=ESCORT_DONE), end(END_HOME)])
        self.route([over(escorted, 300, 'action 15 trigger { }', uid=WAIT), ref(LOST)])
        return [place(a, b, 1500, 'trigger { }', uid=OVER_LINES), ref(WAIT)]

    def squadron(self, route, a=None, b=None, height=None, type_=None):
        """The player's squadron: on its field (a None) or in the air."""
        t = type_ if type_ is not None else self.s['fighter']
        typ = ' type %d' % t if t != 0 or self.side != 'allied' else ''
        if a is None:
            fx, fz = self.s['field_xz']
            x, z = int(fx * 100000), int(fz * 100000) - 20000
            pos = 'position { x %d y -300 z %d }' % (x, z)
        else:
            pos = self.f.position(a, b, height)
        self.say('airgroup { route ref 0x%X formation 0 %s\n  aircraft { side %d reference 0x%X%s } }'
                 % (route, pos, self.s['side'], self.s['field'], typ))

    def group(self, count, per, route, a, b, height, types, side, skill, extra='', formation=0, on_ground=False):
        if on_ground:
            x, z = a, b
            pos = 'position { x %d y -300 z %d }' % (x, z)
        else:
            pos = self.f.position(a, b, height)
        typ = types if isinstance(types, str) else 'type %d' % types
        # Enemy scouts attack what they see (tactics 2), however many; their
        # skill and, outnumbering the squadron, their number go by the
        # scenario (global 60, see scenario()).
        enemy = side == self.s['enemy']
        tactics = ' tactics 2' if enemy else ''
        counted = ('select(global(60), %d, %d, %d, %d, %d, %d)' % (count, count + 1, count, count, count, count + 2)
                   if enemy else str(count))
        skilled = 'global(61)' if enemy else skill
        self.say('airgroup { count %s perelement %d formation %d route ref 0x%X %s\n  aircraft { %s side %d skill %s%s%s } }'
                 % (counted, per, formation, route, pos, typ, side, skilled, tactics, (' ' + extra) if extra else ''))

    def guns(self, places, kind):
        t, shape = kind
        for (a, b) in places:
            x, z = self.f.at(a, b)
            side = self.s['enemy'] if kind == self.s['enemy_gun'] else self.s['side']
            self.say('groundgroup { position { x %d y -1 z %d }\n  unit { type %d shape %d side %d attitude { heading 0 pitch 0 } } }'
                     % (x, z, t, shape, side))

    def text(self):
        head = ('# Quick mission battlefield %X (written by quick.py: change that and run it).\n'
                % self.number)
        return head + '\n'.join(self.lines).lstrip('\n') + '\n'


def dawn_patrol(m):
    m.comment('''A dawn patrol: from the aerodrome up to the front, then up and down our
    side of it until the patrol's time is done, eight minutes after the
    start, and home. Two enemy scouts cross the lines at first light towards
    our aerodrome and meet the patrol on its way up.''')
    r = m.route([place(-7, 0, 800)] + m.patrol((-2, -2), (-2, 2), 8) + [end(END_HOME)])
    m.squadron(r)
    e = m.route([place(-3, 0, 1200), place(-9, -1, 1000), place(4, 2, 1400, 'action 3')])
    h = m.s['hunters']
    m.group(2, 2, e, 0, 1, 1200, 'type select(%d, %d)' % h, m.s['enemy'], 'select(select(7, 5))')


def escort(m):
    m.comment('''The escort: our two-seater flies over the enemy's trenches to photograph
    them and back; the squadron flies the same way beside it. Three enemy
    scouts wait over their lines for it. The flight's work is done when the
    two-seater is back over our lines; then, or when it is lost, home.''')
    escorted = 1200 if m.s['side'] == 1 else 1300
    t = m.route([place(-1, 0, 1400), place(3, 1, 1400), place(-3, 1, 1200, 'trigger { file 0x%X }' % ESCORT_FILE),
                 home()])
    r = m.route([place(-1, -0.4, 1500), place(3, 0.6, 1500)] + m.escort_home(-3, 0.6, escorted))
    m.squadron(r, -7.5, -0.4, 1200)
    m.group(1, 1, t, -7, 0, 1200, m.s['two_seater'], m.s['side'], 7, 'uid 0x%X' % escorted)
    e = m.route([place(4, 2, 1800, 'action 6')])
    h = m.s['hunters']
    m.group(3, 3, e, 5, 3, 1800, 'type select(%d, %d, %d)' % (h[0], h[1], h[0]), m.s['enemy'],
            'select(select(8, 6, 5))', 'target 0x%X' % escorted)


def strafe(m):
    m.comment('''The supply road: lorries drive up a road on the enemy's side towards the
    front, to a fuel and ammunition store beside it; the squadron crosses
    the front and shoots the store up (action 10) until it is hit, then
    turns home. A flak gun stands by the road and a pair of enemy scouts
    patrols beyond it.''')
    lorries = 0x290 if m.s['side'] == 1 else 0x210
    store = 0xD44 if m.s['side'] == 1 else 0xD4C
    road = m.route([place(6.5, -1, 0, 'speed 40'), place(5, -0.5, 0), place(3.5, 0, 0, 'action 17')])
    r = m.route([place(-1, 0, 600), over(store, 400, 'action 10'), over(store, 400, 'action %d' % DONE_TARGETS),
                 end(END_HOME)])
    m.squadron(r, -6, 0, 800)
    x, z = m.f.at(3.3, -0.4)
    m.say('static { uid 0x%X shape %d position { x %d y -1 z %d } }' % (store, STORE, x, z))
    x, z = m.f.at(6.5, -1)
    lt, ls = m.s['lorry']
    gt, gs = m.s['enemy_gun']
    m.say('groundgroup { count 3 formation 0 route ref 0x%X position { x %d y -1 z %d }\n'
          '  unit { uid select(0x%X, 0x%X, 0x%X) type select(%d, %d, %d) shape select(%d, %d, %d) movecode 5 side %d speed 40 } }'
          % (road, x, z, lorries, lorries + 1, lorries + 2, lt, gt, lt, ls, gs, ls, m.s['enemy']))
    m.guns([(3.8, 0.6)], m.s['enemy_gun'])
    e = m.route([place(6, 4, 1500, 'action 6')])
    h = m.s['hunters']
    m.group(2, 2, e, 6.5, 4, 1500, 'type select(%d, %d)' % h, m.s['enemy'], 'select(select(6, 4))')


def raid(m):
    m.comment('''The raid: the squadron flies two-seaters with bombs over the front to the
    enemy's aerodrome and bombs it (action 8) until it is hit, then turns
    home. The enemy's scouts take off from it as the raid sets out and meet
    it on the way; two flak guns guard the field.''')
    fx, fz = m.s['enemy_field_xz']
    field = m.s['enemy_field']
    r = m.route([place(0, 0, 1500), over(field, 600, 'action 8'), over(field, 600, 'action %d' % DONE_TARGETS),
                 end(END_HOME)])
    m.squadron(r, -4, 0, 1500, m.s['raider'])
    # The scouts climb to a point on the raid's way, three fifths of it
    # from the front to their field, at the height the raid comes down to
    # there, and meet it head-on.
    ex, ez = fx - m.f.front[0], fz - m.f.front[1]
    fa, fb = ex * m.f.u[0] + ez * m.f.u[1], ex * m.f.v[0] + ez * m.f.v[1]
    e = m.route([place(0.6 * fa, 0.6 * fb, 700, 'action 6')])
    h = m.s['hunters']
    m.group(2, 2, e, int(fx * 100000) + 30000, int(fz * 100000) + 30000, 0, 'type select(%d, %d)' % h,
            m.s['enemy'], 'select(select(7, 5))', on_ground=True)
    gt, gs = m.s['enemy_gun']
    for dx, dz in ((40000, -30000), (-40000, 30000)):
        m.say('groundgroup { position { x %d y -1 z %d }\n  unit { type %d shape %d side %d attitude { heading 0 pitch 0 } } }'
              % (int(fx * 100000) + dx, int(fz * 100000) + dz, gt, gs, m.s['enemy']))


def balloons(m):
    m.comment('''Balloon busting: two observation balloons hang 600 m over the enemy's
    side of the front with a flak gun below each; the squadron attacks the
    first and then the second (action 10 each, until each is hit), then
    turns home. A pair of enemy scouts guards them.''')
    b1, b2 = (0xD40, 0xD41) if m.s['side'] == 1 else (0xD48, 0xD49)
    r = m.route([place(-1, 0, 800), over(b1, 100, 'action 10'), over(b2, 100, 'action 10'),
                 over(b2, 100, 'action %d' % DONE_TARGETS), end(END_HOME)])
    m.squadron(r, -6, 0, 900)
    for uid, (a, b) in ((b1, (3, -1.5)), (b2, (3.5, 1.5))):
        x, z = m.f.at(a, b)
        m.say('static { uid 0x%X shape %d position { x %d y -60000 z %d } }' % (uid, BALLOON, x, z))
    m.guns([(3.1, -1.3), (3.6, 1.7)], m.s['enemy_gun'])
    e = m.route([place(5, 0, 1200, 'action 6')])
    h = m.s['hunters']
    m.group(2, 2, e, 5.5, 0, 1200, 'type select(%d, %d)' % h, m.s['enemy'], 'select(select(7, 5))')


def hold(m):
    m.comment('''Holding the sector: the squadron takes off and patrols over our side of
    the front until its time is done, eight minutes after the start (as on
    the dawn patrol), and home. Four enemy scouts in two pairs come over the
    lines to drive it off.''')
    r = m.route([place(-5, 0, 800)] + m.patrol((-2, 2), (-2, -2), 8) + [end(END_HOME)])
    m.squadron(r)
    e = m.route([place(-4, 0, 1100), place(-8, -2, 1000), place(5, 2, 1400, 'action 3')])
    h = m.s['hunters']
    m.group(4, 2, e, 6, -2, 1200, 'type select(%d, %d)' % h, m.s['enemy'],
            'select(select(8, 5), select(6, 4))')


def sweep(m):
    m.comment('''The evening sweep: the squadron, already up from its aerodrome, sweeps
    over the enemy's side of the front and back before dark; back over our
    lines the sweep is over and the squadron goes home. Three enemy scouts
    patrol there.''')
    r = m.route([place(-4, -2, 1500), place(3, -3, 1800), place(4, 3, 1800),
                 place(-3, 2, 1500, 'action %d' % DONE_PATROL), end(END_HOME)])
    m.squadron(r, -8, -1, 900)
    e = m.route([place(5, 0, 2000, 'action 6')])
    h = m.s['hunters']
    m.group(3, 3, e, 6, 1, 2000, 'type select(%d, %d, %d)' % (h[0], h[1], h[0]), m.s['enemy'],
            'select(select(7, 6, 4))')


def bombers(m):
    m.comment('''Meeting the bombers: our bombers come back over the front with enemy
    scouts after them; the squadron meets them over the lines and brings
    them home. The flight's work is done when the bombers are well over our
    side of the lines; then, or when the leading bomber is lost, home.''')
    lead = 1210 if m.s['side'] == 1 else 1310
    b = m.route([place(0, 0, 1600), place(-6, 0, 1400, 'trigger { file 0x%X }' % ESCORT_FILE), home()])
    r = m.route([place(2, 0.5, 1600)] + m.escort_home(-6, 0.5, lead))
    m.squadron(r, -6, 0.5, 1500)
    m.group(2, 2, b, 6, 0, 1800, m.s['bomber'], m.s['side'], 6, 'uid select(%d, %d)' % (lead, lead + 1), formation=1)
    # The scouts follow the bombers back over the front.
    e = m.route([place(2, 0, 2000), place(-5, 0.5, 1700, 'action 3')])
    h = m.s['hunters']
    m.group(3, 3, e, 9, 1, 2000, 'type select(%d, %d, %d)' % (h[0], h[1], h[0]), m.s['enemy'],
            'select(select(7, 6, 5))', 'target %d' % lead)


KINDS = [dawn_patrol, escort, strafe, raid, balloons, hold, sweep, bombers]


def escort_file():
    """ESCORT_FILE: the escorted aircraft back over our lines turns the
    squadron's wait (both its points) on to the report that the escort is
    over our lines."""
    return ('# Quick mission battlefield %X (written by quick.py: change that and run it).\n'
            '# The escort over our lines, loaded by the escorted aircraft\'s trigger\n'
            '# in the escort and the bombers missions (and in the campaigns\' escorts\n'
            '# that campaign.py writes): the squadron\'s wait goes on to the report\n'
            '# that the escort is over our lines, and home.\n'
            'route { point ref 0x%X point ref 0x%X }\n'
            'route { point ref 0x%X point ref 0x%X }\n'
            % (ESCORT_FILE, OVER_LINES, ESCORT_DONE, WAIT, ESCORT_DONE))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    starts = start_times()
    for half, side in enumerate(('allied', 'german')):
        for k, kind in enumerate(KINDS):
            number = 0x7910 + 8 * half + k
            m = Mission(side, number, kind, starts[number])
            m.scenario()
            m.home_point()
            kind(m)
            with open(os.path.join(here, '%X.bf' % number), 'w') as f:
                f.write(m.text())
    with open(os.path.join(here, '%X.bf' % ESCORT_FILE), 'w') as f:
        f.write(escort_file())


if __name__ == '__main__':
    main()
