// The program's campaign tables from their readable sources in
// data/campaign/: the mission entries and tables by game mode, the mission
// page table, the formation block with its two tables and the item-type
// table. Game modes 1-3 and the quick missions have entries of their own;
// the multiplayer table points at mode-0 entries. The builder checks them
// and turns each into a generated C++ table file that is compiled into the
// game; it refuses, naming the line, a field
// out of range, an empty slot (but the page table's two a row), a text,
// video or picture the demo lacks, or step dates that go backwards.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace databuild {

// Seconds since 1 January 1901, 00:00 of a calendar date "yyyy-mm-dd";
// false when it is not one.
bool CampaignDate(const std::string& text, int64_t* seconds);

struct MissionSource {
    std::string where;          // "mode0.txt line 17"
    int64_t video = 0, picture = 0, title = 0, description = 0;
    int64_t date = 0, time = 0;
    std::vector<std::array<int64_t, 6>> starts;
    int64_t battlefield = 0, wanted = 0, perFlight = 0, formation = 0;
    int64_t sky = 0, wind = 0, heading = 0;
};

struct FormationSource {
    std::string where;
    int64_t name = 0;
    std::array<std::array<int64_t, 4>, 5> groups{};  // distance, bearing, height, kind
};

// One item-type record: every field's values, in the record's order.
struct ItemTypeSource {
    std::string where;
    std::vector<std::vector<int64_t>> values;
};

// A default career record: its bytes as the program holds them, the game
// modes whose reference it is, and what its fields name.
struct CareerSource {
    std::string file;
    std::vector<uint8_t> bytes;
    std::vector<int> modes;
    struct Reference {
        std::string where;
        char kind;          // 't' plain text, 'p' picture, 'v' video, 'b' area battlefield
        int64_t value;
    };
    std::vector<Reference> references;
};

// What the demo holds, for the checks: plain and sequence texts and the
// numbered files.
struct DemoContents {
    std::set<int> plainTexts;
    std::set<int> sequenceTexts;
    std::set<int> files;
};

class CampaignTables {
public:
    // Reads every source of the folder (data/campaign).
    bool Read(const std::filesystem::path& folder, std::string* error);
    // The checks against the demo's texts and files.
    bool Check(const DemoContents& demo, std::string* error) const;
    // The generated C++ files by name.
    std::map<std::string, std::string> Generate() const;
    // Writes them into a folder.
    bool WriteGenerated(const std::filesystem::path& folder, std::string* error) const;

    // Entries: game mode 0's in source order, then those of modes 1-3 and
    // of the quick missions, each table's in index order of its source.
    std::vector<MissionSource> entries;
    std::vector<int> mode0;                            // 63 entry indexes
    std::map<std::string, std::vector<int>> pointers;  // mode1, mode2, mode3, multi, quick
    std::array<std::array<std::array<int, 4>, 5>, 2> pages{};  // entry indexes
    std::vector<FormationSource> formations;           // 20 records
    std::vector<int> rowTable, columnTable;
    std::map<int, ItemTypeSource> itemTypes;           // by type number (no 18)
    std::map<int, int> mode0Steps;                     // entry index -> step
    std::vector<CareerSource> careers;                 // records A-E

private:
    bool ReadMode0(const std::string& text, std::string* error);
    // A table of entries of its own (modes 1-3, quick): one a line, by index.
    bool ReadOwn(const std::string& name, const std::string& text, size_t count, std::string* error);
    bool ReadPointers(const std::string& name, const std::string& text, size_t count, std::string* error);
    bool ReadPages(const std::string& text, std::string* error);
    bool ReadFormations(const std::string& text, std::string* error);
    bool ReadItemTypes(const std::string& text, std::string* error);
    bool ReadCareer(const std::string& file, const std::string& text, std::string* error);
    std::map<std::pair<int, int>, int> byStepChoice_;  // mode 0 (step, choice) -> entry index
};

// The contents of a data folder's demo for the checks: the plain texts of
// data/texts and the numbers the tree names.
bool ReadDemoContents(const std::filesystem::path& dataFolder, const std::map<uint16_t, std::string>& names,
                      DemoContents* demo, std::string* error);

// The item-type record's fields, in order: name and value count.
struct ItemField {
    const char* name;
    int count;
    int64_t low, high;
};
extern const std::vector<ItemField> kItemFields;

}  // namespace databuild
