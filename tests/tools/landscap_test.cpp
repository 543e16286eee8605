// The landscape generator: its map text, its encoders against its model,
// the demo's records through the game's decoder, and the landscape files
// the build writes. A PNG of the decoded demo region is written in the
// golden update mode (BRV_UPDATE_GOLDEN=1) for a person to look at.
#include "databuild/landscap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "3d/lstream.h"
#include "H/settings.h"
#include "files/fileblk.h"
#include "files/fileman.h"
#include "graphics/wrapper.h"
#include "support/files.h"
#include "platform/display.h"
#include "support/fatal.h"
#include "support/golden.h"

namespace tools_landscap_test {

namespace fs = std::filesystem;
using namespace databuild;

// The source data, the landscape folder of the demo disc as the build lays it out, and the folder
// of golden checksums and pictures.
const fs::path kData = fs::path(BRV_SOURCE_DIR) / "data";
const fs::path kLandFolder = fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV" / "LANDSCAP";
const std::string kGolden = BRV_SOURCE_DIR "/tests/tools/golden";

// The demo's landscape as the builder makes it, read once.
const Landscape& Demo() {
    // The lambda runs on the first call only. A failed read is reported in whichever test calls
    // first, and every later caller gets the same object whatever the read left in it.
    static Landscape* demo = [] {
        auto* l = new Landscape;
        std::string text, error;
        Palette palette{};
        EXPECT_TRUE(ReadTextFile(kData / "graphics" / "palette.txt", &text, &error) &&
                    ParsePalette(text, &palette, &error)) << error;
        EXPECT_TRUE(l->Read(kData, palette, &error)) << error;
        return l;
    }();
    return *demo;
}

TEST(FrontMap, RefusesWhatItCannotPaint) {
    // Each text breaks one rule, among them: area 3, a height row one value short, a river with a
    // single point, no heights section, and a hill whose radius is 0.
    const char* cases[] = {
        "area 3\n",
        "area 2\nblocks 100 0 20 20\nheights 2 2\n1 2\n3 4\n",
        "area 2\nblocks 0 0 2 2\nheights 2 2\n1 2\n3\n",
        "area 2\nblocks 0 0 2 2\nheights 2 2\n1 2 3 4\nriver Lone 1.0 2.0\n",
        "area 2\nblocks 0 0 2 2\nheights 2 2\n1 2 3 4\ncastle Big 1 2 3\n",
        "area 2\nblocks 0 0 2 2\n",
        "area 2\nblocks 0 0 2 2\nheights 2 2\n1 2 3 4\nhill Flat 1.0 2.0 0 30\n",
    };
    for (const char* text : cases) {
        FrontMap map;
        std::string error;
        EXPECT_FALSE(map.Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// A hill rises by its height at its centre and is gone at its radius; an
// airfield on it is flat out to its margin, at the height of its centre.
TEST(FrontMap, HillsRiseAndAirfieldsStayFlat) {
    Landscape l;
    FrontMap m;
    std::string error;
    const LandArea& area = kLandAreas[1];
    // x0, z0 is the corner of block (44, 35) at its lowest x and z, in world units.
    const int32_t x0 = area.originX + 44 * kBlockUnits, z0 = area.originZ + 35 * kBlockUnits;
    // The map text takes positions in steps of 100000 units. With the hundred units to a metre
    // that metres() divides by, those are kilometres.
    auto km = [](double units) { return std::to_string(units / 100000.0); };
    // The hill's top on the height point (16, 17) of block (44, 35).
    const double hx = x0 + 16.0 * kHeightCellUnits, hz = z0 + 16.0 * kHeightCellUnits;
    const std::string text = "area 2\nblocks 44 35 2 2\nseed 5\nheights 2 2\n50 50\n50 50\nhill Top " + km(hx) + " " +
                             km(hz) + " 500 40\nairfield Field 0 " + km(hx + 100000) + " " + km(hz) + " 0 300 200\n";
    ASSERT_TRUE(m.Parse(text, &error)) << error;
    // Plan gives the block's intended heights and texel codes without encoding them.
    const BlockPlan plan = l.Plan(m, 44, 35);
    // Heights are stored in steps of kHeightUnit; the product is in world units, a hundred to a
    // metre.
    auto metres = [&](int r, int c) { return plan.heights[r * kHeightSide + c] * kHeightUnit / 100.0; };
    EXPECT_NEAR(metres(16, 17) - metres(0, 0), 40, 7);        // the noise's 6 m and a unit's rounding
    EXPECT_NEAR(metres(16, 17 + 5) - metres(0, 0), 25.6, 7);  // 205 m out: 40 x cos squared of 0.64 rad
    // Thirteen cells of 41 m are 533 m, past the hill's 500 m radius.
    EXPECT_NEAR(metres(16, 17 + 13), metres(0, 0), 7);         // beyond the radius
    // The airfield (300 x 200 m, north-south, margin 200 m) round (16, 17 + 24).
    const BlockPlan field = l.Plan(m, 45, 35);
    // A block spans 32 height cells, so column 17 + 24 = 41 of block 44 is column 9 of block 45.
    const int c0 = 17 + 24 - 32;
    // Eight rows are 328 m, inside the 150 m half-length plus the 200 m margin. Six columns are
    // 246 m, inside the 100 m half-width plus the margin. So every point checked must equal the
    // centre's height.
    for (int r = 16 - 8; r <= 16 + 8; ++r)
        for (int c = c0 - 6; c <= c0 + 6; ++c)
            ASSERT_EQ(field.heights[r * kHeightSide + c], field.heights[16 * kHeightSide + c0]) << r << "," << c;
}

TEST(LandEncoder, HeightsWithinOneUnitOrPlain) {
    // Fixed seeds give the same grids on every run.
    std::mt19937 random(7);
    HeightGrid smooth{}, rough{};
    for (int r = 0; r < kHeightSide; ++r)
        for (int c = 0; c < kHeightSide; ++c) {
            // The sine and cosine keep neighbouring heights close, so the grid compresses; the
            // random values from 0 to 199 come back in the plain form.
            smooth[r * kHeightSide + c] = static_cast<uint8_t>(60 + 20 * std::sin(r * 0.2) + 12 * std::cos(c * 0.15));
            rough[r * kHeightSide + c] = static_cast<uint8_t>(random() % 200);
        }
    LandBytes compressed = EncodeHeights(smooth);
    // A first byte other than kPlainHeights marks the compressed form.
    EXPECT_NE(compressed[0], kPlainHeights);
    EXPECT_LT(compressed.size(), static_cast<size_t>(1 + kHeightBytes));
    HeightGrid back{};
    // ModelHeights returns the number of bytes it consumed, here the whole encoding.
    EXPECT_EQ(ModelHeights(compressed, &back), compressed.size());
    // The compressed form may differ from its input by at most one height unit.
    for (int k = 0; k < kHeightBytes; ++k) ASSERT_LE(std::abs(back[k] - smooth[k]), 1) << k;
    LandBytes plain = EncodeHeights(rough);
    EXPECT_EQ(plain[0], kPlainHeights);
    EXPECT_EQ(plain.size(), static_cast<size_t>(1 + kHeightBytes));
}

TEST(LandEncoder, ARecordThatCannotFitIsRefusedNamingWhy) {
    HeightGrid flat{};
    CodeImage codes(kTexelBytes);
    std::mt19937 random(3);
    for (uint8_t& c : codes) c = static_cast<uint8_t>(random() % 100);   // a new code almost every texel
    LandBytes record;
    std::string error;
    // With a new code at almost every texel, the record outgrows its fixed size, and the error
    // mentions bytes.
    EXPECT_FALSE(EncodeBlock(flat, codes, &record, &error));
    EXPECT_NE(error.find("bytes"), std::string::npos) << error;
}

// --- The demo through the game's decoder ---------------------------------------------------------------------

class DemoLandscapeTest : public MachineTest {
protected:
    // The streamer is global, so its settings and code tables are reset before the tiles are
    // loaded. BuildCodeTables runs only after every tile from kMixTile to kLastTile is in place.
    void SetUp() override {
        MachineTest::SetUp();
        g_Settings = SettingsRecord{};
        ls.FreeCodeTables();
        // The builder's tiles, and a mix table of our own (tile 2 is the
        // rasteriser's to write).
        mix.assign(1 + 65536, 0);
        mix[0] = kMixTileHeader;
        for (int p = 0; p < 256; ++p)
            for (int q = 0; q < 256; ++q) mix[1 + p * 256 + q] = static_cast<uint8_t>((p + q) / 2);
        for (int n = kMixTile; n <= kLastTile; ++n) {
            if (n == kMixTile) {
                tileBytes[n] = mix;
            } else {
                // Every other tile is the builder's header byte followed by its pixels.
                tileBytes[n].assign(1, Demo().tiles[n].header);
                tileBytes[n].insert(tileBytes[n].end(), Demo().tiles[n].pixels.begin(), Demo().tiles[n].pixels.end());
            }
            ls.tiles[n] = new FileBlock;
            ls.tiles[n]->FromData(tileBytes[n].data());
            // Each loaded tile sets its own bit in loadedTiles.
            ls.loadedTiles |= uint64_t{1} << n;
        }
        ls.BuildCodeTables();
    }
    void TearDown() override {
        // The code tables are freed so that the next test starts without them.
        ls.FreeCodeTables();
        MachineTest::TearDown();
    }
    // This refers to the global streamer that the game decodes with.
    LandscapeStreamer& ls = g_LandscapeStreamer;
    std::vector<uint8_t> mix;
    // Holds each tile's bytes for the test, keyed by tile number.
    std::map<int, std::vector<uint8_t>> tileBytes;
};

TEST_F(DemoLandscapeTest, RecordsDecodeToTheIntendedTexelsAndHeights) {
    // The demo has exactly two stretches, and the block list below is written for them.
    ASSERT_EQ(Demo().stretches.size(), 2u);
    // Of each stretch, blocks with an airfield, a town, the front and the
    // river, and its corners.
    struct Block {
        size_t stretch;
        int dx, dz;
    };
    std::vector<Block> blocks = {{0, 50, 43}, {0, 62, 59}, {0, 54, 48}, {0, 60, 44},
                                 {1, 61, 54}, {1, 64, 60}, {1, 56, 58}, {1, 57, 48}};
    for (size_t n = 0; n < Demo().stretches.size(); ++n) {
        const FrontMap& m = Demo().stretches[n];
        // Each stretch's first and last corner blocks are added to the hand-picked blocks.
        blocks.push_back({n, m.firstDx, m.firstDz});
        blocks.push_back({n, m.firstDx + m.blocksEast - 1, m.firstDz + m.blocksNorth - 1});
    }
    // DecodeBlock writes the texels at the start of image and the heights at kBlockHeightsOffset.
    std::vector<uint8_t> image(kLandscapeBlockBytes);
    for (auto [n, dx, dz] : blocks) {
        SCOPED_TRACE(testing::Message() << "stretch " << n << " block " << dx << "," << dz);
        const FrontMap& m = Demo().stretches[n];
        const BlockPlan plan = Demo().Plan(m, dx, dz);
        LandBytes record;
        std::string error;
        // Record encodes the planned block, and every record has the fixed size kLandRecordBytes.
        ASSERT_TRUE(Demo().Record(m, dx, dz, &record, &error)) << error;
        ASSERT_EQ(record.size(), kLandRecordBytes);
        ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
        for (int k = 0; k < kHeightBytes; ++k)
            ASSERT_LE(std::abs(image[kBlockHeightsOffset + k] - plan.heights[k]), 1) << "height " << k;
        // The model's colours, feature colours remapped, are the game's.
        std::vector<int> codes;
        std::vector<uint8_t> colours;
        HeightGrid heights{};
        // ModelTexels decodes the texels that follow the bytes ModelHeights consumed, giving each
        // texel's code and its colour from the builder's tiles.
        ModelTexels(record, ModelHeights(record, &heights), &codes, &Demo().tiles, &colours);
        for (int k = 0; k < kTexelBytes; ++k) {
            ASSERT_EQ(codes[k], plan.codes[k]) << "texel " << k;
            // Colours below kFeatureColours go through kFeatureRemap before the comparison; the
            // others are compared as they are.
            const uint8_t want = colours[k] < kFeatureColours ? kFeatureRemap[colours[k]] : colours[k];
            ASSERT_EQ(image[k], want) << "texel " << k << " code " << codes[k];
            ASSERT_NE(image[k], kUnpainted);
        }
        // With smoothing too every texel is painted.
        g_Settings.detailSetC = 0x02;
        ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
        g_Settings.detailSetC = 0;
        for (int k = 0; k < kTexelBytes; ++k) ASSERT_NE(image[k], kUnpainted);
    }
}

// --- The files the build wrote ----------------------------------------------------------------------------------------

std::vector<uint8_t> ReadRecord(const fs::path& file, int index) {
    // Records sit back to back, so record index starts at byte index × kLandRecordBytes.
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(index) * kLandRecordBytes);
    std::vector<uint8_t> r(kLandRecordBytes);
    in.read(reinterpret_cast<char*>(r.data()), kLandRecordBytes);
    // A short or absent file fails the check, and the returned record keeps zeros wherever nothing
    // was read.
    EXPECT_TRUE(in.good()) << file;
    return r;
}

// For each area, the four direction files, indexed by direction d.
const char* const kAreaFiles[2][4] = {{"AREA1N.LND", "AREA1E.LND", "AREA1S.LND", "AREA1W.LND"},
                                      {"AREA2N.LND", "AREA2E.LND", "AREA2S.LND", "AREA2W.LND"}};

TEST(DemoLandscapeFiles, FourDirectionsHoldTheSameBlocksAndTheRestIsZero) {
    for (const auto& area : kAreaFiles)
        for (const char* name : area)
            EXPECT_EQ(fs::file_size(kLandFolder / name), uint64_t{kAreaRecords} * kLandRecordBytes) << name;
    // The all-zero record that every block outside a stretch must hold.
    const std::vector<uint8_t> zeros(kLandRecordBytes, 0);
    // A stretch in each area: its blocks in its area's four files, the
    // blocks around it zeros.
    ASSERT_EQ(Demo().stretches.size(), 2u);
    EXPECT_NE(Demo().stretches[0].area, Demo().stretches[1].area);
    for (const FrontMap& m : Demo().stretches) {
        SCOPED_TRACE(m.area);
        // The stretch's first block, one inside it at (+7, +20), and its last corner.
        const std::pair<int, int> inside[] = {{m.firstDx, m.firstDz}, {m.firstDx + 7, m.firstDz + 20},
                                              {m.firstDx + m.blocksEast - 1, m.firstDz + m.blocksNorth - 1}};
        for (auto [dx, dz] : inside) {
            LandBytes want;
            std::string error;
            ASSERT_TRUE(Demo().Record(m, dx, dz, &want, &error)) << error;
            // Every direction file holds the same record, at the index that LandRecordIndex gives
            // for that direction.
            for (int d = 0; d < kDirections; ++d)
                EXPECT_EQ(ReadRecord(kLandFolder / kAreaFiles[m.area - 1][d], LandRecordIndex(d, dx, dz)), want)
                    << "direction " << d << " block " << dx << "," << dz;
        }
        // Blocks outside the stretch: the area's first block, the block before the stretch's first
        // column, the block past its last row, and (111, 111).
        const std::pair<int, int> outside[] = {{0, 0}, {m.firstDx - 1, m.firstDz}, {m.firstDx, m.firstDz + m.blocksNorth},
                                               {111, 111}};
        for (auto [dx, dz] : outside)
            for (int d = 0; d < kDirections; ++d)
                EXPECT_EQ(ReadRecord(kLandFolder / kAreaFiles[m.area - 1][d], LandRecordIndex(d, dx, dz)), zeros);
    }
}

TEST(DemoLandscapeFiles, PalettesAreStoredBlueRedGreen) {
    const std::vector<uint8_t>& map = Demo().palettes;
    // One size byte, then room for 64 × 64 = 4096 bytes of palettes, each 768 bytes long.
    ASSERT_EQ(map.size(), 1u + 64 * 64);
    EXPECT_EQ(map[0], kPaletteMapSize);
    auto colour = [&](int palette, int n) {
        // Palette p starts at byte 1 + 768p, and each colour is stored blue, red, green, so the
        // lambda reorders it to red, green, blue.
        const size_t at = 1 + static_cast<size_t>(palette) * 768 + static_cast<size_t>(n) * 3;
        return std::array<int, 3>{map[at + 1], map[at + 2], map[at]};  // red, green, blue
    };
    // Water is blue, the haze colour is the sky's haze, the night darker.
    auto water = colour(0, kFeatureRemap[7]);
    EXPECT_GT(water[2], water[0]);
    EXPECT_EQ(colour(0, kHazeColour), colour(0, kSkyHaze));
    EXPECT_LT(colour(2, kPlainGround)[1], colour(0, kPlainGround)[1]);
    EXPECT_EQ(colour(2, 15), colour(0, 15));  // the screens' colours stay
    // The four palettes end at byte 3072, and every later byte is zero.
    for (size_t k = 1 + 4 * 768; k < map.size(); ++k) ASSERT_EQ(map[k], 0);  // room for the fifth
}

// The height-only read takes the current area's direction-0 file on the
// demo disc; a block outside the area is not read.
TEST(DemoLandscapeFiles, HeightsAreReadFromTheAreasFirstFile) {
    // The file manager is rebuilt with drive 2 pointing at the demo disc folder and a virtual
    // clock.
    testfiles::ReleaseFileManager();
    platform::MachineSettings settings;
    settings.drives[2] = (fs::path(BRV_BINARY_DIR) / "demo" / "cd" / "BRV").string();
    platform::TheMachine().Reset(settings, platform::ClockKind::Virtual);
    platform::TheMachine().SetExitRoutine(ThrowingExit);
    InitFileManModule();
    g_ScreenRecord = new ScreenRecord;
    // The output of Init is captured and dropped.
    testing::internal::CaptureStdout();
    const bool started = g_FileManager.Init();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
    const FrontMap& m = Demo().stretches.front();
    const LandArea& area = kLandAreas[m.area - 1];
    LandscapeStreamer& ls = g_LandscapeStreamer;
    // The streamer is pointed at the stretch's area by hand: its origin and its four direction
    // files.
    ls.areaOriginX = area.originX;
    ls.areaOriginZ = area.originZ;
    for (int d = 0; d < kDirections; ++d) ls.areaFiles[d] = area.files[d];
    g_FileManager.SetCdArea(area.files);
    // The point read lies 5000 and 77 units inside this block, so a point other than the block's
    // corner selects it.
    const int dx = m.firstDx + 9, dz = m.firstDz + 13;
    HeightGrid got{};
    ASSERT_TRUE(ls.ReadLandscapeBlock(area.originX + dx * kBlockUnits + 5000, area.originZ + dz * kBlockUnits + 77,
                                      got.data()));
    const BlockPlan plan = Demo().Plan(m, dx, dz);
    for (int k = 0; k < kHeightBytes; ++k) ASSERT_LE(std::abs(got[k] - plan.heights[k]), 1) << k;
    HeightGrid untouched{};
    untouched.fill(9);
    // One unit below the origin's x, and one block row past the area's last row, both fall outside
    // the area, so both reads return false.
    EXPECT_FALSE(ls.ReadLandscapeBlock(area.originX - 1, area.originZ, untouched.data()));
    EXPECT_FALSE(ls.ReadLandscapeBlock(area.originX, area.originZ + kAreaBlocks * kBlockUnits, untouched.data()));
    // The buffer was filled with 9, and its first byte still holding 9 shows that the refused
    // reads wrote nothing there.
    EXPECT_EQ(untouched[0], 9);
    // The setup is undone so later tests get a fresh file manager and no screen record.
    testfiles::ReleaseFileManager();
    DoneFileManModule();
    delete g_ScreenRecord;
    g_ScreenRecord = nullptr;
    platform::TheMachine().SetExitRoutine(nullptr);
}

// Each stretch's decoded region, a pixel for every fourth texel of every
// fourth row, in the day palette: its checksum is golden (landscape.txt for
// the first stretch, landscape-area1.txt for the second), and the update
// mode writes it as a PNG.
TEST_F(DemoLandscapeTest, TheDecodedRegionIsGolden) {
    const char* const kNames[] = {"landscape", "landscape-area1"};
    ASSERT_EQ(Demo().stretches.size(), std::size(kNames));
    for (size_t n = 0; n < Demo().stretches.size(); ++n) {
        const FrontMap& m = Demo().stretches[n];
        const std::string golden = kGolden + "/" + kNames[n];
        const int side = 64;  // pixels a block
        platform::Image picture;
        // The picture places the stretch's blocks side by side, 64 pixels each way per block.
        picture.width = m.blocksEast * side;
        picture.height = m.blocksNorth * side;
        picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
        const std::vector<uint8_t>& pal = Demo().palettes;
        std::vector<uint8_t> image(kLandscapeBlockBytes);
        const fs::path file = kLandFolder / kAreaFiles[m.area - 1][0];
        uint32_t sum = 0;
        for (int dz = m.firstDz; dz < m.firstDz + m.blocksNorth; ++dz) {
            for (int dx = m.firstDx; dx < m.firstDx + m.blocksEast; ++dx) {
                // The records come from the direction-0 file the build wrote, not from the builder
                // in memory.
                const std::vector<uint8_t> record = ReadRecord(file, LandRecordIndex(0, dx, dz));
                ls.DecodeBlock(record.data(), image.data(), image.data() + kBlockHeightsOffset);
                // Picture rows run against dz: the stretch's last block row becomes the top of the
                // picture.
                const int px = (dx - m.firstDx) * side, py = (m.firstDz + m.blocksNorth - 1 - dz) * side;
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        // This samples texel (4y, 4x) of the block; kTexelSide is the length of a
                        // texel row.
                        const uint8_t t = image[(y * 4) * kTexelSide + x * 4];
                        // A rolling hash over the sampled texels in order; uint32_t wraps on
                        // overflow.
                        sum = sum * 31 + t;
                        uint8_t* p = &picture.rgb[(static_cast<size_t>(py + y) * picture.width + px + x) * 3];
                        // The palette map stores blue, red, green from byte 1, so red is at +1,
                        // green at +2 and blue at +0.
                        p[0] = pal[1 + t * 3 + 1];
                        p[1] = pal[1 + t * 3 + 2];
                        p[2] = pal[1 + t * 3];
                    }
                }
            }
        }
        char text[16];
        // Eight hex digits, for example 0000002a for 42.
        std::snprintf(text, sizeof text, "%08x", sum);
        const char* update = std::getenv("BRV_UPDATE_GOLDEN");
        // With BRV_UPDATE_GOLDEN=1 the checksum and the picture are written, and nothing is
        // compared.
        if (update != nullptr && std::string(update) == "1") {
            fs::create_directories(kGolden);
            std::ofstream(golden + ".txt") << text << "\n";
            EXPECT_TRUE(platform::WritePng(picture, golden + ".png"));
            continue;
        }
        std::ifstream in(golden + ".txt");
        std::string want;
        in >> want;
        // On a match, a picture left by an earlier failed run is removed.
        if (text == want) {
            testgolden::RemoveFailedCopy(golden + ".png");
            continue;
        }
        // On a mismatch, the message carries both checksums and what ImageFailure reports about
        // the picture against the golden PNG.
        ADD_FAILURE() << "the decoded region of stretch " << n << " (checksum " << text << ", golden " << want
                      << ") " << testgolden::ImageFailure(picture, golden + ".png");
    }
}

}  // namespace
