// The data builder: writes every data file the programs read, from the
// readable sources in data/, into a distribution-disc folder (cd) and an
// installed-game folder (game).
//   databuild <data folder> <output folder> [<driver libraries folder>]
//   databuild --tables <data folder> <output folder>
//   databuild --battlefield <source>
//   databuild --digests <driver libraries folder> <output file>
// The second form writes the campaign tables as C++ files for the game; the
// third prints the bytes of one battlefield source; the fourth writes the
// digests of the built driver libraries as a C++ table for the programs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "databuild/bfcomp.h"
#include "databuild/campaign.h"
#include "databuild/dirtree.h"
#include "databuild/graphics.h"
#include "databuild/imagemap.h"
#include "databuild/landscap.h"
#include "databuild/mapart.h"
#include "databuild/shapeasm.h"
#include "databuild/sounds.h"
#include "databuild/drivers.h"
#include "databuild/textcomp.h"
#include "databuild/tiles.h"
#include "databuild/uikeys.h"
#include "databuild/videos.h"
#include "files/digest.h"

namespace fs = std::filesystem;

namespace {

// Reads and checks the campaign tables against what the data set holds.
bool ReadCampaign(const fs::path& data, const databuild::DirTree& tree, databuild::CampaignTables* tables,
                  std::string* error) {
    databuild::DemoContents demo;
    return databuild::ReadDemoContents(data, tree.names, &demo, error) && tables->Read(data / "campaign", error) &&
           tables->Check(demo, error);
}

int WriteTables(const fs::path& data, const fs::path& out) {
    databuild::DirTree tree;
    databuild::VideoSet videos;
    databuild::GraphicSet graphics;
    databuild::CampaignTables tables;
    std::string error;
    if (!tree.Read(data, &error) || !graphics.Read(data, &tree, &error) || !videos.Read(data, &tree, &error) ||
        !ReadCampaign(data, tree, &tables, &error) || !tables.WriteGenerated(out, &error)) {
        std::fprintf(stderr, "databuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Prints the bytes of one battlefield source, sixteen a line, for a person
// to read beside the source.
int ShowBattlefield(const fs::path& source) {
    std::string text, bytes, error;
    if (!databuild::ReadTextFile(source, &text, &error) || !databuild::CompileBattlefield(text, nullptr, &bytes, &error)) {
        std::fprintf(stderr, "databuild: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < bytes.size(); ++i)
        std::printf("%02X%c", static_cast<unsigned char>(bytes[i]), i % 16 == 15 || i + 1 == bytes.size() ? '\n' : ' ');
    return 0;
}

// The digest of each library image the data set places, by file number,
// as the loader's table.
int WriteDigests(const fs::path& built, const fs::path& out) {
    std::string text =
        "// Written by the data builder from the built driver libraries.\n"
        "#include \"files/loadlib.h\"\n\n"
        "namespace {\n"
        "const LibraryDigest kShipped[] = {\n";
    for (const databuild::DriverLibrary& l : databuild::DriverLibraries()) {
        const fs::path path = built / (std::string(l.name) + ".drv");
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "databuild: no driver library %s\n", path.string().c_str());
            return 1;
        }
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const Digest d = Sha256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        char line[64];
        std::snprintf(line, sizeof line, "    {0x%04X, {  // %s\n       ", l.fileNumber, l.name);
        text += line;
        for (size_t i = 0; i < d.size(); ++i) {
            std::snprintf(line, sizeof line, " 0x%02X,%s", d[i], i % 16 == 15 ? "\n       " : "");
            text += line;
        }
        text += " }},\n";
    }
    text += "};\n}  // namespace\n\nstd::span<const LibraryDigest> ShippedLibraries() { return kShipped; }\n";
    std::ofstream file(out, std::ios::binary);
    file << text;
    return file.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--tables") return WriteTables(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--digests") return WriteDigests(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--battlefield") return ShowBattlefield(argv[2]);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: databuild <data folder> <output folder> [<driver libraries folder>]\n");
        return 2;
    }
    const fs::path out = argv[2];
    std::string error;
    if (!databuild::ClearForRebuild(out, &error)) {
        std::fprintf(stderr, "databuild: %s\n", error.c_str());
        return 1;
    }
    databuild::DirTree tree;
    databuild::SoundSet sounds;
    databuild::TextSet texts;
    databuild::VideoSet videos;
    databuild::GraphicSet graphics;
    databuild::UiTables uiTables;
    databuild::CampaignTables campaign;
    databuild::TileSet tiles;
    databuild::ShapeSet shapes;
    databuild::ImageMapSet maps;
    databuild::BattlefieldSet battlefields;
    databuild::Landscape landscape;
    databuild::MapArt mapArt;
    if (!tree.Read(argv[1], &error) || !texts.Read(argv[1], &tree, &error) ||
        !sounds.Read(argv[1], &tree, &error) || !graphics.Read(argv[1], &tree, &error) ||
        !videos.Read(argv[1], &tree, &error) || !uiTables.Read(argv[1], &error) ||
        !ReadCampaign(argv[1], tree, &campaign, &error) || !tiles.Read(&tree, &error) ||
        !shapes.Read(argv[1], tree, &error) || !maps.Read(argv[1], tree, graphics.palette, &error) ||
        !battlefields.Read(argv[1], &tree, &error) ||
        !landscape.Read(argv[1], graphics.palette, &error) ||
        !mapArt.Make(landscape.stretches, &tree) ||
        !tree.WriteTree(out, &error) || !sounds.Write(tree, out, &error) || !texts.Write(tree, out, &error) ||
        !videos.Write(tree, out, &error) ||
        !graphics.Write(tree, out, &error) || !uiTables.Write(tree, out, &error) ||
        !tiles.Write(tree, landscape.DayPalette(), out, &error) ||
        !shapes.Write(tree, out, &error) || !maps.Write(tree, out, &error) ||
        !battlefields.Write(tree, out, &error) ||
        !landscape.Write(tree, out, &error) ||
        !mapArt.Write(tree, graphics.palette, out, &error) ||
        (argc == 4 && !databuild::WriteDrivers(tree, out, argv[3], &error))) {
        std::fprintf(stderr, "databuild: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
