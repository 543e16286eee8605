// The map pictures, drawn from the map text.
#include "databuild/mapart.h"

#include <algorithm>
#include <cmath>

namespace databuild {

namespace {
constexpr double kScaleMetres = 11884;
constexpr double kUnitsPerPixel = 40;

// Colours of the base palette. The ground's own: dark on the front's
// maps, which print their place names and legends in yellow, light on the
// local map, which prints its labels in black. The water is as dark as
// the yellow names that cross it need (4.5:1 and more) on the front's
// maps, and as light as the black ones need on the local map.
struct Ground {
    uint8_t land, wood, town, village, airfield, road, noMansLand, river, stream;
};
constexpr Ground kDarkGround = {90, 94, 123, 121, 206, 105, 108, 77, 76};
constexpr Ground kLightGround = {84, 90, 116, 114, 196, 101, 104, 73, 70};
constexpr uint8_t kRailway = 218;
constexpr uint8_t kTrench = 150;
constexpr uint8_t kPlate = 24;         // parchment: the close button's plate
// Its edge, dark enough to mark the plate and light enough for the black
// focus frame drawn over it to show.
constexpr uint8_t kPlateEdge = 28;

const MapFrame kFrames[] = {
    {0x65AD, "MAPFRONT.LBM", 179569, 238551, 5803, 52440, 40280, false},
    {0x65AE, "MAPAREA1.LBM", 367002, 103547, 5803, 53720, 51160, false},
    {0x6532, "MAPLOCAL.LBM", 243466, 269445, 25600, 25600, 19200, true},
};

class Canvas {
public:
    Canvas(const MapFrame& f) : ground(f.plate ? kLightGround : kDarkGround), frame_(f) {
        pic.file = f.file;
        pic.width = static_cast<int>(f.width / kUnitsPerPixel);
        pic.height = static_cast<int>(f.height / kUnitsPerPixel);
        pic.pixels.assign(static_cast<size_t>(pic.width) * pic.height, ground.land);
    }
    // World kilometres to picture pixels: the map's projection, then the
    // picture's top row at z = map height.
    double Px(double km) const { return (km * 1000 - frame_.originX) * frame_.scale / kScaleMetres / kUnitsPerPixel; }
    double Py(double km) const {
        return (frame_.height - (km * 1000 - frame_.originZ) * frame_.scale / kScaleMetres) / kUnitsPerPixel;
    }
    double Pixels(double metres) const { return metres * frame_.scale / kScaleMetres / kUnitsPerPixel; }

    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < pic.width && y < pic.height) pic.pixels[static_cast<size_t>(y) * pic.width + x] = c;
    }
    void Disc(double cx, double cy, double r, uint8_t c) {
        r = std::max(r, 0.6);
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
    }
    // A line of a width in pixels, as discs along it.
    void Line(double x1, double y1, double x2, double y2, double width, uint8_t c, int dash = 0) {
        double length = std::hypot(x2 - x1, y2 - y1);
        int steps = std::max(1, static_cast<int>(length * 2));
        for (int i = 0; i <= steps; ++i) {
            if (dash > 0 && (i / (2 * dash)) % 2 == 1) continue;
            double t = static_cast<double>(i) / steps;
            Disc(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, width / 2, c);
        }
    }
    void Path(const std::vector<MapPoint>& points, double width, uint8_t c, int dash = 0) {
        for (size_t i = 0; i + 1 < points.size(); ++i)
            Line(Px(points[i].x), Py(points[i].z), Px(points[i + 1].x), Py(points[i + 1].z), width, c, dash);
    }
    // A runway: a rectangle turned by its heading (degrees clockwise from north).
    void Runway(const MapAirfield& a) {
        double cx = Px(a.at.x), cy = Py(a.at.z);
        double half = std::max(Pixels(a.length) / 2, 1.0), side = std::max(Pixels(a.width) / 2, 1.0);
        double h = a.heading * M_PI / 180, ux = std::sin(h), uy = -std::cos(h);
        int reach = static_cast<int>(std::ceil(half + side));
        for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
            for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
                double along = (x - cx) * ux + (y - cy) * uy, across = (x - cx) * uy - (y - cy) * ux;
                if (std::abs(along) <= half && std::abs(across) <= side) Set(x, y, ground.airfield);
            }
    }
    void Fill(int x, int y, int w, int h, uint8_t colour) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, colour);
    }
    void Plate(int x, int y, int w, int h) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Set(i, j, (i == x || j == y || i == x + w - 1 || j == y + h - 1) ? kPlateEdge : kPlate);
    }

    const Ground ground;
    MapPicture pic;

private:
    const MapFrame& frame_;
};
}  // namespace

namespace {
void DrawStretch(Canvas& c, const FrontMap& map) {
    double band = c.Pixels(map.trenchBand), wire = c.Pixels(map.trenchBand + 2 * map.noMansLand);
    c.Path(map.front, std::max(wire, 1.0), c.ground.noMansLand);
    for (const MapPlace& p : map.places)
        if (p.kind == "wood") c.Disc(c.Px(p.at.x), c.Py(p.at.z), c.Pixels(p.radius), c.ground.wood);
    for (const MapLine& l : map.lines) {
        if (l.kind == "river") c.Path(l.points, std::max(c.Pixels(60), 2.0), c.ground.river);
        else if (l.kind == "stream") c.Path(l.points, 1, c.ground.stream);
        else if (l.kind == "road") c.Path(l.points, 1, c.ground.road);
        else if (l.kind == "railway") c.Path(l.points, 1, kRailway, 2);
    }
    for (const MapPlace& p : map.places)
        if (p.kind != "wood")
            c.Disc(c.Px(p.at.x), c.Py(p.at.z), c.Pixels(p.radius), p.kind == "town" ? c.ground.town : c.ground.village);
    for (const MapAirfield& a : map.airfields) c.Runway(a);
    c.Path(map.front, std::max(band, 1.0), kTrench);
}
}  // namespace

MapPicture DrawMap(const std::vector<FrontMap>& stretches, const MapFrame& frame) {
    Canvas c(frame);
    for (const FrontMap& map : stretches) DrawStretch(c, map);
    if (frame.plate) {
        c.Plate(24280 / 40, 17440 / 40, 1000 / 40, 1440 / 40);
        // The legend's two yellow lines (400, 400, 4240, 1120) on dark ground.
        c.Fill(320 / 40, 320 / 40, 4400 / 40, 1280 / 40, kDarkGround.land);
    }
    return c.pic;
}

bool MapArt::Make(const std::vector<FrontMap>& stretches, DirTree* tree) {
    pictures.clear();
    for (const MapFrame& f : kFrames) {
        tree->names[f.file] = f.name;
        pictures.push_back(DrawMap(stretches, f));
    }
    return true;
}

bool MapArt::Write(const DirTree& tree, const Palette& palette, const std::filesystem::path& out,
                   std::string* error) const {
    for (const MapPicture& p : pictures) {
        Bytes bytes = IffPicture(p.width, p.height, 0, 0, palette, p.pixels);
        if (!tree.WriteFile(out, p.file, std::string(bytes.begin(), bytes.end()), error)) return false;
    }
    return true;
}

}  // namespace databuild
