// The landscape generator: map text, block painting, heights and files.
#include "databuild/landscap.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace databuild {

namespace fs = std::filesystem;

namespace {

// --- Small helpers ---------------------------------------------------------------------------------------

uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    // Mixes the three inputs, each offset and multiplied, then runs xor-shift and multiply rounds
    // so every input bit reaches the whole result. Equal inputs always give equal output, so a
    // seed repaints the same landscape on every run.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
// Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1): 0x800000 gives 0.5.
double Unit(uint32_t h) { return (h & 0xFFFFFF) / double(0x1000000); }

// Smooth value noise over a lattice of `cell` units (0-1).
double Noise(uint32_t seed, double x, double y, double cell) {
    // Lattice coordinates of the point: x = 300 with cell = 120 gives fx = 2.5, ix = 2, tx = 0.5.
    const double fx = x / cell, fy = y / cell;
    const double ix = std::floor(fx), iy = std::floor(fy);
    const double tx = fx - ix, ty = fy - iy;
    // Smoothstep of the fractions, so the slope is zero at lattice lines and neighbouring cells
    // join without creases; tx = 0.5 gives sx = 0.5.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](double a, double b) {
        // Lattice corners go through int64 before uint32, so negative corners wrap to distinct
        // hash inputs instead of being undefined conversions.
        return Unit(Hash(seed, static_cast<uint32_t>(static_cast<int64_t>(a)), static_cast<uint32_t>(static_cast<int64_t>(b))));
    };
    // Blends the four hashed corners, first along x on both rows, then between the rows along y.
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double SegmentDistance(MapPoint p, MapPoint a, MapPoint b) {
    const double vx = b.x - a.x, vz = b.z - a.z;
    const double len = vx * vx + vz * vz;
    // Projects p onto the segment; a zero-length segment takes t = 0 and measures the distance to
    // a.
    double t = len > 0 ? ((p.x - a.x) * vx + (p.z - a.z) * vz) / len : 0;
    // Clamping keeps the nearest point on the segment, so points past either end measure to that
    // end point.
    t = std::clamp(t, 0.0, 1.0);
    const double dx = p.x - (a.x + t * vx), dz = p.z - (a.z + t * vz);
    return std::sqrt(dx * dx + dz * dz);
}

// Metres from a polyline (positions in kilometres).
double LineDistance(MapPoint p, const std::vector<MapPoint>& line) {
    // With fewer than two points the loop never runs and the result is 1e12 m, further than any
    // width the callers compare with.
    double best = 1e9;
    for (size_t k = 1; k < line.size(); ++k) best = std::min(best, SegmentDistance(p, line[k - 1], line[k]));
    return best * 1000.0;
}

// Codes: 36 x orientation + variant; small tile n is variant n + 6.
constexpr int TileCode(int tile, int orientation, int quarter = 0) {
    // Large tiles (below kFirstSmallTile) have four variants each, one per quarter; a small tile
    // has one. Small tile 11 at orientation 2 gives 36 * 2 + 17 = 89.
    const int variant = tile < kFirstSmallTile ? (tile - kFirstLargeTile) * 4 + quarter : tile + 6;
    return kCodeVariants * orientation + variant;
}
// Tile numbers as MakeLandTiles draws them: woods, roofs, airfield grass, trenches, craters,
// gardens, mud and shell-torn mud.
constexpr int kWoodsTile = 6, kTownTile = 7, kAirfieldTile = 8, kTrenchTile = 9, kCraterTile = 10;
constexpr int kVillageTile = 16, kMudTile = 14, kShellTornTile = 22;
// Tiles fields are painted with (besides the large tiles 3-5).
constexpr int kFieldTiles[] = {11, 12, 13, 15, 17, 18, 19, 21, 23};

// Feature numbers of the line kinds; Parse only admits these four kinds, so the last case is
// reached only by railways.
int FeatureOf(const std::string& kind) {
    if (kind == "river") return 7;
    if (kind == "stream") return 14;
    if (kind == "road") return 4;
    return 10;  // railway
}

}  // namespace

// --- The map text ---------------------------------------------------------------------------------------

bool FrontMap::Parse(const std::string& text, std::string* error, const std::string& file) {
    std::istringstream source(text);
    std::string line;
    int number = 0;
    // Reports the number of the line being read, which for the height grid is its last line read.
    auto fail = [&](const std::string& why) {
        *error = file + " line " + std::to_string(number) + ": " + why;
        return false;
    };
    // Reads x z pairs until the line runs out; an unpaired last number is dropped. Two points are
    // the least that make a segment.
    auto points = [](std::istringstream& in, std::vector<MapPoint>* out) {
        MapPoint p;
        while (in >> p.x >> p.z) out->push_back(p);
        return out->size() >= 2;
    };
    while (std::getline(source, line)) {
        ++number;
        // Everything from '#' on is a comment, and lines left empty are skipped below.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        if (word == "area") {
            if (!(in >> area) || area < 1 || area > 2) return fail("area 1 or 2");
        } else if (word == "blocks") {
            // The stretch must lie wholly inside the area's kAreaBlocks by kAreaBlocks grid of
            // blocks.
            if (!(in >> firstDx >> firstDz >> blocksEast >> blocksNorth) || firstDx < 0 || firstDz < 0 ||
                blocksEast < 1 || blocksNorth < 1 || firstDx + blocksEast > kAreaBlocks ||
                firstDz + blocksNorth > kAreaBlocks)
                return fail("blocks must lie in the area");
        } else if (word == "seed") {
            if (!(in >> seed)) return fail("a seed number");
        } else if (word == "heights") {
            if (!(in >> heightColumns >> heightRows) || heightColumns < 2 || heightRows < 2)
                return fail("at least 2 x 2 heights");
            // Height values may run over any number of following lines; numbers after the two
            // counts on the heights line itself are not read. The list is never cleared, so a
            // second heights line counts the first grid's values too.
            while (static_cast<int>(heights.size()) < heightColumns * heightRows && std::getline(source, line)) {
                ++number;
                std::istringstream row(line);
                double v;
                while (row >> v) heights.push_back(v);
            }
            // Too many values on the last row fail here just as too few do.
            if (static_cast<int>(heights.size()) != heightColumns * heightRows) return fail("height grid incomplete");
        } else if (word == "front") {
            if (!(in >> trenchBand >> noMansLand) || !points(in, &front)) return fail("front: widths and points");
        } else if (word == "town" || word == "village" || word == "wood") {
            MapPlace p;
            p.kind = word;
            if (!(in >> p.name >> p.at.x >> p.at.z >> p.radius) || p.radius <= 0) return fail(word + ": name x z radius");
            places.push_back(p);
        } else if (word == "airfield") {
            MapAirfield a;
            if (!(in >> a.name >> a.side >> a.at.x >> a.at.z >> a.heading >> a.length >> a.width))
                return fail("airfield: name side x z heading length width");
            airfields.push_back(a);
        } else if (word == "hill") {
            MapHill h;
            if (!(in >> h.name >> h.at.x >> h.at.z >> h.radius >> h.height) || h.radius <= 0)
                return fail("hill: name x z radius height");
            hills.push_back(h);
        } else if (word == "river" || word == "stream" || word == "road" || word == "railway") {
            MapLine l;
            l.kind = word;
            if (!(in >> l.name) || !points(in, &l.points)) return fail(word + ": name and two points or more");
            lines.push_back(l);
        } else {
            return fail("unknown word " + word);
        }
    }
    // A blocks line always sets blocksEast to 1 or more, so zero means none was given.
    if (blocksEast == 0 || heights.empty()) {
        *error = file + ": blocks and heights are needed";
        return false;
    }
    return true;
}

// --- Reading -----------------------------------------------------------------------------------------------

bool Landscape::Read(const fs::path& dataFolder, const Palette& basePalette, std::string* error) {
    // Cleared first so a second Read does not append to the stretches already held.
    stretches.clear();
    for (const char* name : kStretchFiles) {
        std::string text;
        FrontMap map;
        if (!ReadTextFile(dataFolder / "landscape" / name, &text, error) ||
            !map.Parse(text, error, std::string("landscape/") + name))
            return false;
        // Each area holds one stretch, because its direction files are written from one set of
        // records.
        for (const FrontMap& other : stretches)
            if (other.area == map.area) {
                *error = std::string("landscape/") + name + ": a second stretch in area " + std::to_string(map.area);
                return false;
            }
        stretches.push_back(std::move(map));
    }
    // Every stretch has been read by now, so front() exists; the tiles are shared by all
    // stretches.
    tiles = MakeLandTiles(stretches.front().seed);
    palettes = MakeWorldPalettes(basePalette);
    return true;
}

// --- Painting a block --------------------------------------------------------------------------------------

namespace {

struct BlockFrame {
    int32_t x = 0, z = 0;        // south-west corner, world units
    MapPoint Texel(int r, int c) const {
        // Kilometres from world units (100000 per km). Column 0 is the block's west edge and row
        // 256 its south edge, so row 0 lies 256 texels north of z.
        return {(x + c * double(kTexelUnits)) / 100000.0, (z + (256 - r) * double(kTexelUnits)) / 100000.0};
    }
    MapPoint HeightPoint(int r, int c) const {
        // Column 1 and row 32 fall on the block's south-west corner, so the 35 x 35 grid takes one
        // cell more to the west and two more to the south.
        return {(x + (c - 1) * double(kHeightCellUnits)) / 100000.0,
                (z + (32 - r) * double(kHeightCellUnits)) / 100000.0};
    }
};

BlockFrame FrameOf(const FrontMap& m, int dx, int dz) {
    // Areas are numbered from 1, so area 2 reads kLandAreas[1].
    const LandArea& a = kLandAreas[m.area - 1];
    return {a.originX + dx * kBlockUnits, a.originZ + dz * kBlockUnits};
}

bool InAirfield(const MapAirfield& a, MapPoint p, double margin) {
    const double th = a.heading * M_PI / 180.0;
    // Offset from the runway centre in metres, turned into the runway's frame: u along the heading
    // (heading 0 points along +z), v across it. Heading 90 gives u = ex and v = -ez.
    const double ex = (p.x - a.at.x) * 1000.0, ez = (p.z - a.at.z) * 1000.0;
    const double u = ex * std::sin(th) + ez * std::cos(th);
    const double v = ex * std::cos(th) - ez * std::sin(th);
    // The margin widens the box on all four sides; Plan flattens heights 200 m around the field.
    return std::abs(u) <= a.length / 2 + margin && std::abs(v) <= a.width / 2 + margin;
}

// The field parcel code of a point: bands of 300 m north to south, cut
// into fields of 180-420 m.
int FieldCode(const FrontMap& m, MapPoint p, double frontDistance) {
    const double zm = p.z * 1000.0, xm = p.x * 1000.0;
    const int64_t band = static_cast<int64_t>(std::floor(zm / 300.0));
    const uint32_t hb = Hash(m.seed, static_cast<uint32_t>(band));
    // Each 300 m band has one field width from 180 to 420 m in steps of 30 (hb % 9 is 0-8) and a
    // shift of 0-399 m, so field edges do not line up from band to band.
    const double width = 180.0 + (hb % 9) * 30.0;
    const double offset = (hb >> 8) % 400;
    const int64_t field = static_cast<int64_t>(std::floor((xm + offset) / width));
    const uint32_t h = Hash(m.seed + 1, static_cast<uint32_t>(band), static_cast<uint32_t>(field));
    // Behind the lines the fields are churned to mud.
    if (frontDistance < m.noMansLand + 900 && (h % 3) == 0)
        return TileCode((h >> 4) % 2 == 0 ? kMudTile : kShellTornTile, (h >> 6) % 4);
    if ((h >> 3) % 11 == 0) return kFirstFlatCode + 5 * 8 + 5 + (h >> 8) % 3;  // a copse: flat 0x55-0x57
    // Kinds 0-2 pick a large tile and one of its quarters, 3-4 a small field tile, so three fields
    // in five use the large tiles.
    const int kind = (h >> 4) % 5;
    const int orientation = (h >> 8) % 4;
    if (kind < 3) return TileCode(kFirstLargeTile + kind, orientation, (h >> 12) % 4);
    return TileCode(kFieldTiles[(h >> 12) % std::size(kFieldTiles)], orientation);
}

int PlaceCode(const FrontMap& m, const MapPlace& place, MapPoint p) {
    const double d = std::hypot(p.x - place.at.x, p.z - place.at.z) * 1000.0;
    // The wobble runs from 0.8 to 1.2 over 120 m cells, making a place's edge ragged instead of a
    // circle.
    const double wobble = 0.8 + 0.4 * Noise(m.seed + 7, p.x * 1000, p.z * 1000, 120);
    if (d > place.radius * wobble) return -1;
    // The hash uses only the place's centre, so the whole place takes one orientation.
    const uint32_t h = Hash(m.seed + 3, static_cast<uint32_t>(place.at.x * 10), static_cast<uint32_t>(place.at.z * 10));
    if (place.kind == "town") return TileCode(kTownTile, h % 4);
    // In a village the inner half of the radius uses town roofs and the rest gardens; kinds other
    // than town and village are painted as woods.
    if (place.kind == "village") return d < place.radius * 0.5 ? TileCode(kTownTile, h % 4) : TileCode(kVillageTile, h % 4);
    return TileCode(kWoodsTile, h % 4);
}

}  // namespace

BlockPlan Landscape::Plan(const FrontMap& map, int dx, int dz) const {
    BlockPlan plan;
    const BlockFrame f = FrameOf(map, dx, dz);
    plan.codes.assign(kTexelBytes, 0);
    // Only what reaches the block is looked at for each texel.
    const MapPoint centre = f.Texel(128, 128);
    // Candidates are sorted once per block, so the per-texel loops only look at features that can
    // reach it.
    const double reach = 1000.0;  // metres from the block's centre to its corners, and more
    std::vector<const MapAirfield*> airfields;
    for (const MapAirfield& a : map.airfields)
        if (std::hypot(a.at.x - centre.x, a.at.z - centre.z) * 1000.0 < reach + std::max(a.length, a.width)) airfields.push_back(&a);
    std::vector<const MapPlace*> places, woods;
    for (const MapPlace& p : map.places)
        if (std::hypot(p.at.x - centre.x, p.at.z - centre.z) * 1000.0 < reach + p.radius * 1.3)
            (p.kind == "wood" ? woods : places).push_back(&p);
    // When false, every texel takes a front distance of 1e9, and no trench, crater or churned
    // field is painted.
    const bool nearFront = !map.front.empty() && LineDistance(centre, map.front) < reach + map.trenchBand + map.noMansLand + 900;
    for (int r = 0; r < kTexelSide; ++r) {
        for (int c = 0; c < kTexelSide; ++c) {
            const MapPoint p = f.Texel(r, c);
            int code = -1;
            // Order of precedence: airfields, then towns and villages, trenches, craters, woods,
            // and fields last; each step only fills a texel that is still -1.
            for (const MapAirfield* a : airfields)
                if (code < 0 && InAirfield(*a, p, 0)) code = TileCode(kAirfieldTile, 0);
            for (const MapPlace* place : places)
                if (code < 0) code = PlaceCode(map, *place, p);
            const double front = nearFront ? LineDistance(p, map.front) : 1e9;
            if (code < 0 && front < map.trenchBand / 2) code = TileCode(kTrenchTile, 0);
            // The crater orientation steps every 64 texels along both axes, giving diagonal bands.
            if (code < 0 && front < map.trenchBand / 2 + map.noMansLand) code = TileCode(kCraterTile, (r / 64 + c / 64) % 4);
            for (const MapPlace* place : woods)
                if (code < 0) code = PlaceCode(map, *place, p);
            if (code < 0) code = FieldCode(map, p, front);
            plan.codes[r * kTexelSide + c] = static_cast<uint8_t>(code);
        }
    }
    // Lines of one texel in feature colours, drawn through the block.
    for (const MapLine& line : map.lines) {
        const int feature = FeatureOf(line.kind);
        for (size_t k = 1; k < line.points.size(); ++k) {
            // The inverse of BlockFrame::Texel: kilometres to fractional column and row.
            auto texel = [&](MapPoint p, double* c, double* r) {
                *c = (p.x * 100000.0 - f.x) / kTexelUnits;
                *r = 256 - (p.z * 100000.0 - f.z) / kTexelUnits;
            };
            double c0, r0, c1, r1;
            texel(line.points[k - 1], &c0, &r0);
            texel(line.points[k], &c1, &r1);
            // Skips a segment whose bounding box misses the block, allowing one texel of slack.
            if (std::max(c0, c1) < -1 || std::min(c0, c1) > 258 || std::max(r0, r1) < -1 || std::min(r0, r1) > 258)
                continue;
            // One more step than the longer axis spans keeps samples under one texel apart: (0,0)
            // to (10,3) takes 11 steps.
            const int steps = static_cast<int>(std::ceil(std::max(std::abs(c1 - c0), std::abs(r1 - r0)))) + 1;
            for (int s = 0; s <= steps; ++s) {
                const int c = static_cast<int>(std::lround(c0 + (c1 - c0) * s / steps));
                const int r = static_cast<int>(std::lround(r0 + (r1 - r0) * s / steps));
                // Lines are drawn after the areas, so they overwrite any code under them, towns
                // and airfields included.
                if (r >= 0 && r < kTexelSide && c >= 0 && c < kTexelSide)
                    plan.codes[r * kTexelSide + c] = static_cast<uint8_t>(FeatureCode(feature));
            }
        }
    }
    // Heights: the coarse grid spread over the region, a gentle roll, the
    // hills, and flat airfields.
    const BlockFrame sw = FrameOf(map, map.firstDx, map.firstDz);
    const double width = map.blocksEast * double(kBlockUnits), depth = map.blocksNorth * double(kBlockUnits);
    auto coarse = [&](MapPoint p) {
        // The point's place in the whole stretch, clamped so heights outside it take the edge
        // values, scaled to grid columns.
        const double u = std::clamp((p.x * 100000.0 - sw.x) / width, 0.0, 1.0) * (map.heightColumns - 1);
        const double v = std::clamp((p.z * 100000.0 - sw.z) / depth, 0.0, 1.0) * (map.heightRows - 1);
        // Capped so iu + 1 stays in the grid: with 5 columns, u = 4 gives iu = 3 and tu = 1.
        const int iu = std::min(static_cast<int>(u), map.heightColumns - 2);
        const int iv = std::min(static_cast<int>(v), map.heightRows - 2);
        const double tu = u - iu, tv = v - iv;
        auto h = [&](int a, int b) { return map.heights[b * map.heightColumns + a]; };
        const double south = h(iu, iv) + (h(iu + 1, iv) - h(iu, iv)) * tu;
        const double north = h(iu, iv + 1) + (h(iu + 1, iv + 1) - h(iu, iv + 1)) * tu;
        // Adds a roll of ±3 m over 1500 m cells.
        double metres = south + (north - south) * tv + 6.0 * (Noise(map.seed + 11, p.x * 1000, p.z * 1000, 1500) - 0.5);
        for (const MapHill& hill : map.hills) {
            const double d = std::hypot(p.x - hill.at.x, p.z - hill.at.z) * 1000.0;
            if (d >= hill.radius) continue;
            // Cosine squared: the full height at the centre, none at the radius; d = radius / 2
            // gives cos²(π/4) = 0.5, half the height.
            const double c = std::cos(M_PI / 2 * d / hill.radius);
            metres += hill.height * c * c;
        }
        return metres;
    };
    for (int r = 0; r < kHeightSide; ++r) {
        for (int c = 0; c < kHeightSide; ++c) {
            const MapPoint p = f.HeightPoint(r, c);
            double metres = coarse(p);
            for (const MapAirfield& a : map.airfields)
                if (InAirfield(a, p, 200)) metres = coarse(a.at);
            // Metres times 100, divided by kHeightUnit and rounded. Hollows below 0 clamp to 0,
            // and 255 is never written.
            const int unit = static_cast<int>(std::lround(metres * 100.0 / kHeightUnit));
            plan.heights[r * kHeightSide + c] = static_cast<uint8_t>(std::clamp(unit, 0, 254));
        }
    }
    return plan;
}

bool Landscape::Record(const FrontMap& map, int dx, int dz, LandBytes* record, std::string* error) const {
    const BlockPlan plan = Plan(map, dx, dz);
    std::string why;
    // The encoder's reason gets the block and its area in front of it.
    if (EncodeBlock(plan.heights, plan.codes, record, &why)) return true;
    *error = "landscape block " + std::to_string(dx) + "," + std::to_string(dz) + " of area " +
             std::to_string(map.area) + ": " + why;
    return false;
}

// --- Writing ----------------------------------------------------------------------------------------------------

bool Landscape::Write(const DirTree& tree, const fs::path& out, std::string* error) const {
    for (int n = kFirstLargeTile; n <= kLastTile; ++n) {
        // Each tile file is its header byte followed by its pixels, row-major.
        std::string bytes(1, static_cast<char>(tiles[n].header));
        bytes.append(tiles[n].pixels.begin(), tiles[n].pixels.end());
        if (!tree.WriteFile(out, static_cast<uint16_t>(kFirstTileFile + n), bytes, error)) return false;
    }
    if (!tree.WriteFile(out, static_cast<uint16_t>(0x9700 + kPaletteImageMap),
                        std::string(palettes.begin(), palettes.end()), error))
        return false;
    // The records of each stretch, once each, then the eight files.
    std::vector<std::pair<int, LandBytes>> records[kLandAreaCount];  // by area: direction-0 key, record
    for (const FrontMap& map : stretches) {
        // Each block is encoded once and the same record goes into all four direction files.
        for (int dz = map.firstDz; dz < map.firstDz + map.blocksNorth; ++dz) {
            for (int dx = map.firstDx; dx < map.firstDx + map.blocksEast; ++dx) {
                LandBytes record;
                // Stops at the first block that fails; files already written stay on disk.
                if (!Record(map, dx, dz, &record, error)) return false;
                records[map.area - 1].emplace_back(dx * kAreaBlocks + dz, std::move(record));
            }
        }
    }
    for (int area = 1; area <= kLandAreaCount; ++area) {
        for (int direction = 0; direction < kDirections; ++direction) {
            const uint16_t number = kLandAreas[area - 1].files[direction];
            auto name = tree.names.find(number);
            if (name == tree.names.end()) {
                *error = "landscape file has no name in the tree";
                return false;
            }
            const fs::path file = out / "cd" / kDiscFolder / tree.Folder(number >> 8) / name->second;
            std::ofstream stream(file, std::ios::binary | std::ios::trunc);
            for (const auto& [key, record] : records[area - 1]) {
                const int index = LandRecordIndex(direction, key / kAreaBlocks, key % kAreaBlocks);
                // Records land at their direction's index in any order; seeking past the end
                // leaves gaps the resize below keeps as zeros.
                stream.seekp(static_cast<std::streamoff>(index) * kLandRecordBytes);
                stream.write(reinterpret_cast<const char*>(record.data()), kLandRecordBytes);
            }
            // Closing flushes the records before the file is resized; a failed write or close
            // leaves the stream failed for the check below.
            stream.close();
            std::error_code ec;
            // Sets the length to all kAreaRecords records even when the last written record lies
            // earlier in the file.
            fs::resize_file(file, uint64_t{kAreaRecords} * kLandRecordBytes, ec);
            if (!stream || ec) {
                *error = "cannot write " + file.string();
                return false;
            }
        }
    }
    return true;
}

}  // namespace databuild
