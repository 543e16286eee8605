// The campaign tables: reading, checking and generating.
#include "databuild/campaign.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "databuild/dirtree.h"
#include "databuild/textcomp.h"

namespace databuild {
namespace {

constexpr int64_t kI8[2] = {-128, 127};
constexpr int64_t kI16[2] = {-32768, 32767};
constexpr int64_t kU16[2] = {0, 65535};
constexpr int64_t kI32[2] = {-2147483648LL, 2147483647LL};

constexpr int kVideoDirectory = 0xC8;
constexpr int kPictureDirectory = 0x65;
constexpr int kBattlefieldDirectory = 0x79;
constexpr int kAreaDirectory = 0x6E;
constexpr int kMode0Pointers = 63;
constexpr int kMode0Steps = 21;
constexpr int kChoices = 3;
constexpr int kFormationRecords = 20;
constexpr int kRowEntries = 14;
constexpr int kColumnEntries = 20;
constexpr int kCareerFormationRecords = 2679 / 62;  // whole 62-byte records in the career record
constexpr int kItemTypeSlots = 23;
constexpr int kSharedSlot = 18;    // shares the record of slot 17
constexpr int kLastUid = 4094;
constexpr int64_t kDaySeconds = 86400;
constexpr int kPageRows = 5;

// The tables of entries of their own (game modes 1-3 and the quick
// missions), and the multiplayer table of pointers to mode-0 entries.
const std::map<std::string, size_t> kOwnCounts = {{"mode1", 22}, {"mode2", 15}, {"mode3", 16}, {"quick", 22}};
const std::map<std::string, size_t> kPointerCounts = {{"multi", 3}};

// The source lines of a text without comments and blank lines: line number
// and words.
std::vector<std::pair<int, std::vector<std::string>>> Lines(const std::string& text) {
    std::vector<std::pair<int, std::vector<std::string>>> out;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (!w.empty()) out.push_back({n, std::move(w)});
    }
    return out;
}

// A decimal number, or hexadecimal with 0x; a leading minus for either.
bool Number(const std::string& word, int64_t* value) {
    size_t at = 0;
    bool negative = false;
    if (at < word.size() && word[at] == '-') negative = true, ++at;
    int base = 10;
    if (word.compare(at, 2, "0x") == 0 || word.compare(at, 2, "0X") == 0) base = 16, at += 2;
    if (at >= word.size() || word.size() - at > 12) return false;
    int64_t v = 0;
    for (; at < word.size(); ++at) {
        const char c = word[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        v = v * base + digit;
    }
    *value = negative ? -v : v;
    return true;
}

std::string Where(const std::string& file, int line) { return file + " line " + std::to_string(line); }

bool Fail(std::string* error, const std::string& where, const std::string& what) {
    *error = where + ": " + what;
    return false;
}

bool Inside(int64_t v, const int64_t (&range)[2]) { return v >= range[0] && v <= range[1]; }
bool Inside(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// Start sets "u,u,u,u,u[,spare]/...".
bool StartSets(const std::string& word, std::vector<std::array<int64_t, 6>>* sets) {
    std::istringstream in(word);
    for (std::string set; std::getline(in, set, '/');) {
        std::array<int64_t, 6> words{};
        std::istringstream values(set);
        size_t count = 0;
        for (std::string v; std::getline(values, v, ',');) {
            if (count == words.size() || !Number(v, &words[count])) return false;
            ++count;
        }
        if (count < 5) return false;
        sets->push_back(words);
    }
    return true;
}

// The entry columns from `first` on: date time video picture title desc
// field wanted flight form sky wind heading starts.
constexpr size_t kEntryColumns = 14;

bool Entry(const std::vector<std::string>& w, size_t first, const std::string& where, MissionSource* m,
           std::string* error) {
    if (w.size() != first + kEntryColumns)
        return Fail(error, where, "expected " + std::to_string(first + kEntryColumns) + " columns");
    if (!CampaignDate(w[first], &m->date)) return Fail(error, where, "not a calendar date: " + w[first]);
    int64_t* numbers[] = {&m->time,        &m->video,  &m->picture, &m->title, &m->description,
                          &m->battlefield, &m->wanted, &m->perFlight, &m->formation, &m->sky,
                          &m->wind,        &m->heading};
    for (size_t i = 0; i < std::size(numbers); ++i)
        if (!Number(w[first + 1 + i], numbers[i])) return Fail(error, where, "not a number: " + w[first + 1 + i]);
    if (!StartSets(w[first + 13], &m->starts)) return Fail(error, where, "start sets of five or six numbers expected");
    m->where = where;
    return true;
}

bool IsFile(int64_t number, int directory) { return Inside(number, kU16) && (number >> 8) == directory; }

std::string Hex(int64_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%04llX", static_cast<unsigned long long>(v));
    return s;
}

bool CheckMission(const MissionSource& m, const DemoContents& demo, std::string* error) {
    const std::string& at = m.where;
    if (!IsFile(m.video, kVideoDirectory) || !demo.files.count(static_cast<int>(m.video)))
        return Fail(error, at, "video " + Hex(m.video) + " is not a video of the demo");
    if (!IsFile(m.picture, kPictureDirectory) || !demo.files.count(static_cast<int>(m.picture)))
        return Fail(error, at, "picture " + Hex(m.picture) + " is not a picture of the demo");
    if (m.title != 0 && !demo.plainTexts.count(static_cast<int>(m.title)))
        return Fail(error, at, "title " + std::to_string(m.title) + " is not a plain text of the demo");
    // The campaign's mission page builds its description, which may be a
    // recipe; the quick and multiplayer lists print theirs as plain texts.
    const bool campaign = at.rfind("mode", 0) == 0;
    const int description = static_cast<int>(m.description);
    if (!demo.plainTexts.count(description) && !(campaign && demo.sequenceTexts.count(description)))
        return Fail(error, at, "description " + std::to_string(m.description) + " is not a plain text of the demo");
    if (!Inside(m.date, 0, kI32[1])) return Fail(error, at, "date out of range");
    if (!Inside(m.time, 0, kDaySeconds - 1)) return Fail(error, at, "time of day out of range");
    if (m.starts.empty() || m.starts.size() > 3) return Fail(error, at, "one to three start sets expected");
    for (const auto& set : m.starts)
        for (size_t i = 0; i < set.size(); ++i)
            if (!Inside(set[i], 0, i < 5 ? kLastUid : kU16[1]))
                return Fail(error, at, "start-set word out of range: " + std::to_string(set[i]));
    if (m.battlefield != 0 && !IsFile(m.battlefield, kBattlefieldDirectory))
        return Fail(error, at, "battlefield file " + Hex(m.battlefield) + " is not in directory 79h");
    if (m.battlefield != 0 && !demo.files.count(static_cast<int>(m.battlefield)))
        return Fail(error, at, "battlefield file " + Hex(m.battlefield) + " is not in the demo");
    if (!Inside(m.wanted, 1, 24)) return Fail(error, at, "aircraft wanted out of range (1-24)");
    if (!Inside(m.perFlight, 1, 6)) return Fail(error, at, "aircraft per flight out of range (1-6)");
    if (!Inside(m.formation, 0, kRowEntries - 1)) return Fail(error, at, "formation type out of range (0-13)");
    if (!Inside(m.sky, 0, 3)) return Fail(error, at, "sky code out of range (0-3)");
    if (!Inside(m.wind, 0, kI16[1])) return Fail(error, at, "wind speed out of range");
    if (!Inside(m.heading, kU16)) return Fail(error, at, "wind heading out of range");
    return true;
}

}  // namespace

const std::vector<ItemField> kItemFields = {
    {"name", 1, kU16[0], kU16[1]},
    {"shape", 1, 0, 255},
    {"emptyWeight", 1, kU16[0], kU16[1]},
    {"fuelCapacity", 1, kI32[0], kI32[1]},
    {"fuelFlow", 1, kU16[0], kU16[1]},
    {"cruiseFuelFlow", 1, kU16[0], kU16[1]},
    {"engineKind", 1, 0, 2},
    {"ceilings", 2, kI32[0], kI32[1]},
    {"maxSpeed", 1, 1, kU16[1]},
    {"cruiseSpeed", 1, 1, kU16[1]},
    {"diveLimitSpeed", 1, kU16[0], kU16[1]},
    {"span", 1, 2, kI16[1]},
    {"aileronSpan", 1, kI16[0], kI16[1]},
    {"aileronTravel", 1, kU16[0], kU16[1]},
    {"wingFactor", 1, kI16[0], kI16[1]},
    {"formDragFactor", 1, kI16[0], kI16[1]},
    {"dihedralFactor", 1, kU16[0], kU16[1]},
    {"aileronDragFactor", 1, kI8[0], kI8[1]},
    {"tailAspectRatio", 1, 0, kI16[1]},
    {"maxGroundPitch", 1, kU16[0], kU16[1]},
    {"tailArea", 1, kI16[0], kI16[1]},
    {"tailLiftFactor", 1, kI16[0], kI16[1]},
    {"tailplaneDragFactor", 1, kI16[0], kI16[1]},
    {"finForceFactor", 1, kI16[0], kI16[1]},
    {"finDragFactor", 1, kI16[0], kI16[1]},
    {"liftSlopeFactor", 1, 1, kI16[1]},
    {"finArea", 1, kI16[0], kI16[1]},
    {"torqueFactor", 1, kU16[0], kU16[1]},
    {"pitchInertia", 1, 1, kI16[1]},
    {"yawInertia", 1, 1, kI16[1]},
    {"rollInertia", 1, 1, kI16[1]},
    {"gyroFactor", 1, kI16[0], kI16[1]},
    {"swingFactor", 1, kI16[0], kI16[1]},
    {"pitchingMoment", 1, kI16[0], kI16[1]},
    {"chord", 1, kI16[0], kI16[1]},
    {"tailArm", 1, kI16[0], kI16[1]},
    {"wingIncidence", 1, kU16[0], kU16[1]},
    {"zeroLiftAngle", 1, kU16[0], kU16[1]},
    {"wingLiftCurve", 20, kI16[0], kI16[1]},
    {"surfaceDragCurve", 20, 0, kI16[1]},
    {"stallAngle", 1, kU16[0], kU16[1]},
    {"thrustCurve", 11, kI16[0], kI16[1]},
    {"balanceArmFull", 1, kI16[0], kI16[1]},
    {"balanceArmHalf", 1, kI16[0], kI16[1]},
    {"engineSpeedFull", 1, kI16[0], kI16[1]},
    {"engineSpeedIdle", 1, kI16[0], kI16[1]},
    {"engineSpeedWindmill", 1, kI16[0], kI16[1]},
    {"climbCorrection", 1, kI16[0], kI16[1]},
    {"neverExceedSpeed", 1, kU16[0], kU16[1]},
    {"climbSpeed", 1, kU16[0], kU16[1]},
    {"climbAngle", 1, kU16[0], kU16[1]},
    {"accelerationFactor", 1, kU16[0], kU16[1]},
    {"rollRateFactor", 1, kU16[0], kU16[1]},
    {"pitchRateFactor", 1, kU16[0], kU16[1]},
    {"maxAngleOfAttack", 1, kU16[0], kU16[1]},
    {"landingSpeed", 1, kU16[0], kU16[1]},
    {"escortCeiling", 1, kI32[0], kI32[1]},
    {"airCombatKind", 1, 0, 2},
    {"rangeFuelFactor", 1, kI16[0], kI16[1]},
    {"engineThresholds", 3, kI16[0], kI16[1]},
    {"engineSample", 1, kU16[0], kU16[1]},
    {"gunSamples", 2, kU16[0], kU16[1]},
    {"cockpitShapes", 4, 0, 255},
    {"panelLimit", 1, kU16[0], kU16[1]},
    {"bombs", 1, 0, 255},
};

bool CampaignDate(const std::string& text, int64_t* seconds) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 1901 || m < 1 || m > 12 ||
        d < 1)
        return false;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto leap = [](int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; };
    if (d > kMonthDays[m - 1] + (m == 2 && leap(y) ? 1 : 0)) return false;
    int64_t days = 0;
    for (int year = 1901; year < y; ++year) days += leap(year) ? 366 : 365;
    for (int month = 1; month < m; ++month) days += kMonthDays[month - 1] + (month == 2 && leap(y) ? 1 : 0);
    days += d - 1;
    *seconds = days * kDaySeconds;
    return true;
}

bool CampaignTables::ReadMode0(const std::string& text, std::string* error) {
    mode0.assign(kMode0Pointers, -1);
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where("mode0.txt", n);
        int64_t step = -1, choice = -1;
        const bool all = w.size() > 1 && w[1] == "all";
        if (w.size() < 2 || !Number(w[0], &step) || !Inside(step, 0, kMode0Steps - 1) ||
            (!all && (!Number(w[1], &choice) || !Inside(choice, 0, kChoices - 1))))
            return Fail(error, at, "a step (0-20) and a choice (0-2 or all) expected");
        MissionSource m;
        if (!Entry(w, 2, at, &m, error)) return false;
        const int index = static_cast<int>(entries.size());
        for (int c = all ? 0 : static_cast<int>(choice); c <= (all ? kChoices - 1 : choice); ++c) {
            int& slot = mode0[static_cast<size_t>(step * kChoices + c)];
            if (slot >= 0) return Fail(error, at, "step " + std::to_string(step) + " choice " + std::to_string(c) + " twice");
            slot = index;
            byStepChoice_[{static_cast<int>(step), c}] = index;
        }
        mode0Steps[index] = static_cast<int>(step);
        entries.push_back(std::move(m));
    }
    for (size_t i = 0; i < mode0.size(); ++i)
        if (mode0[i] < 0)
            return Fail(error, "mode0.txt", "step " + std::to_string(i / kChoices) + " choice " +
                                                std::to_string(i % kChoices) + " has no entry");
    return true;
}

bool CampaignTables::ReadOwn(const std::string& name, const std::string& text, size_t count, std::string* error) {
    std::vector<int>& table = pointers[name];
    table.assign(count, -1);
    const std::string file = name + ".txt";
    const auto last = static_cast<int64_t>(count) - 1;
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where(file, n);
        int64_t index = -1;
        if (w.empty() || !Number(w[0], &index) || !Inside(index, 0, last))
            return Fail(error, at, "an index 0-" + std::to_string(last) + " expected");
        if (table[static_cast<size_t>(index)] >= 0) return Fail(error, at, "index " + std::to_string(index) + " twice");
        MissionSource m;
        if (!Entry(w, 1, at, &m, error)) return false;
        table[static_cast<size_t>(index)] = static_cast<int>(entries.size());
        entries.push_back(std::move(m));
    }
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] < 0) return Fail(error, file, "index " + std::to_string(i) + " has no entry");
    return true;
}

bool CampaignTables::ReadPointers(const std::string& name, const std::string& text, size_t count,
                                  std::string* error) {
    std::vector<int>& table = pointers[name];
    table.assign(count, -1);
    const std::string file = name + ".txt";
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where(file, n);
        int64_t index = -1, step = -1, choice = -1;
        if (w.size() != 3 || !Number(w[0], &index) || !Number(w[1], &step) || !Number(w[2], &choice))
            return Fail(error, at, "an index, a step and a choice expected");
        if (!Inside(index, 0, static_cast<int64_t>(count) - 1))
            return Fail(error, at, "index out of range (0-" + std::to_string(count - 1) + ")");
        auto entry = byStepChoice_.find({static_cast<int>(step), static_cast<int>(choice)});
        if (entry == byStepChoice_.end()) return Fail(error, at, "no entry of mode0.txt has that step and choice");
        if (table[static_cast<size_t>(index)] >= 0) return Fail(error, at, "index " + std::to_string(index) + " twice");
        table[static_cast<size_t>(index)] = entry->second;
    }
    for (size_t i = 0; i < count; ++i)
        if (table[i] < 0) return Fail(error, file, "index " + std::to_string(i) + " has no entry");
    return true;
}

bool CampaignTables::ReadPages(const std::string& text, std::string* error) {
    std::array<std::array<bool, kPageRows>, 2> seen{};
    const std::vector<int>& mode1 = pointers["mode1"];
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where("pages.txt", n);
        int64_t v[6];
        if (w.size() != 6) return Fail(error, at, "a branch, a page and four steps expected");
        for (size_t i = 0; i < 6; ++i)
            if (!Number(w[i], &v[i])) return Fail(error, at, "not a number: " + w[i]);
        if (!Inside(v[0], 0, 1) || !Inside(v[1], 0, kPageRows - 1)) return Fail(error, at, "branch 0-1 and page 0-4 expected");
        if (seen[v[0]][v[1]]) return Fail(error, at, "that page twice");
        seen[v[0]][v[1]] = true;
        for (size_t s = 0; s < 4; ++s) {
            if (!Inside(v[2 + s], 0, static_cast<int64_t>(mode1.size()) - 1))
                return Fail(error, at, "step out of game mode 1's table");
            pages[v[0]][v[1]][s] = mode1[static_cast<size_t>(v[2 + s])];
        }
    }
    for (int b = 0; b < 2; ++b)
        for (int p = 0; p < kPageRows; ++p)
            if (!seen[b][p])
                return Fail(error, "pages.txt", "branch " + std::to_string(b) + " page " + std::to_string(p) + " missing");
    return true;
}

bool CampaignTables::ReadFormations(const std::string& text, std::string* error) {
    formations.assign(kFormationRecords, {});
    std::vector<bool> seen(kFormationRecords, false);
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where("formtab.txt", n);
        if (w[0] == "rows" || w[0] == "columns") {
            std::vector<int>& table = w[0] == "rows" ? rowTable : columnTable;
            const size_t count = w[0] == "rows" ? kRowEntries : kColumnEntries;
            if (w.size() != count + 1) return Fail(error, at, std::to_string(count) + " records expected");
            table.clear();
            for (size_t i = 1; i < w.size(); ++i) {
                int64_t r = -1;
                // "careerN": the N-th 62 bytes of the career record, stored
                // as -1 - N.
                if (w[0] == "columns" && w[i].rfind("career", 0) == 0) {
                    if (!Number(w[i].substr(6), &r) || !Inside(r, 0, kCareerFormationRecords - 1))
                        return Fail(error, at, "career record 0-" + std::to_string(kCareerFormationRecords - 1) +
                                                   " expected: " + w[i]);
                    table.push_back(static_cast<int>(-1 - r));
                    continue;
                }
                if (!Number(w[i], &r) || !Inside(r, 0, kFormationRecords - 1))
                    return Fail(error, at, "record 0-19 expected: " + w[i]);
                table.push_back(static_cast<int>(r));
            }
            continue;
        }
        int64_t record = -1;
        if (w[0] != "record" || w.size() != 8 || !Number(w[1], &record) || !Inside(record, 0, kFormationRecords - 1))
            return Fail(error, at, "record, its number 0-19, a name and five groups expected");
        if (seen[record]) return Fail(error, at, "record " + std::to_string(record) + " twice");
        seen[record] = true;
        FormationSource& f = formations[static_cast<size_t>(record)];
        f.where = at;
        if (!Number(w[2], &f.name)) return Fail(error, at, "not a number: " + w[2]);
        for (size_t g = 0; g < 5; ++g) {
            std::istringstream in(w[3 + g]);
            size_t count = 0;
            for (std::string v; std::getline(in, v, '/');) {
                if (count == 4 || !Number(v, &f.groups[g][count])) return Fail(error, at, "group distance/bearing/height/kind expected: " + w[3 + g]);
                ++count;
            }
            if (count != 4) return Fail(error, at, "group distance/bearing/height/kind expected: " + w[3 + g]);
        }
    }
    for (int r = 0; r < kFormationRecords; ++r)
        if (!seen[r]) return Fail(error, "formtab.txt", "record " + std::to_string(r) + " missing");
    if (rowTable.size() != kRowEntries || columnTable.size() != kColumnEntries)
        return Fail(error, "formtab.txt", "the rows and columns lines are missing");
    return true;
}

bool CampaignTables::ReadItemTypes(const std::string& text, std::string* error) {
    ItemTypeSource* current = nullptr;
    std::vector<bool> given;
    auto finish = [&](const std::string& at) {
        if (!current) return true;
        for (size_t i = 0; i < kItemFields.size(); ++i)
            if (!given[i]) return Fail(error, at, std::string("field ") + kItemFields[i].name + " missing in " + current->where);
        return true;
    };
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where("itemtype.txt", n);
        if (w[0] == "type") {
            if (!finish(at)) return false;
            int64_t type = -1, like = -1;
            if ((w.size() != 2 && w.size() != 4) || !Number(w[1], &type) || !Inside(type, 0, kItemTypeSlots - 1) ||
                type == kSharedSlot)
                return Fail(error, at, "type 0-22 (not 18, which shares 17's record) expected");
            if (itemTypes.count(static_cast<int>(type))) return Fail(error, at, "type " + std::to_string(type) + " twice");
            ItemTypeSource record;
            given.assign(kItemFields.size(), false);
            if (w.size() == 4) {
                if (w[2] != "like" || !Number(w[3], &like) || !itemTypes.count(static_cast<int>(like)))
                    return Fail(error, at, "like names a type given before");
                record = itemTypes[static_cast<int>(like)];
                given.assign(kItemFields.size(), true);
            } else {
                record.values.resize(kItemFields.size());
            }
            record.where = at;
            current = &(itemTypes[static_cast<int>(type)] = record);
            continue;
        }
        if (!current) return Fail(error, at, "a type line first");
        size_t field = 0;
        while (field < kItemFields.size() && w[0] != kItemFields[field].name) ++field;
        if (field == kItemFields.size()) return Fail(error, at, "no field " + w[0]);
        const ItemField& f = kItemFields[field];
        if (w.size() != static_cast<size_t>(f.count) + 1)
            return Fail(error, at, w[0] + " takes " + std::to_string(f.count) + " values");
        std::vector<int64_t> values;
        for (size_t i = 1; i < w.size(); ++i) {
            int64_t v = 0;
            if (!Number(w[i], &v)) return Fail(error, at, "not a number: " + w[i]);
            if (!Inside(v, f.low, f.high)) return Fail(error, at, w[0] + " out of range: " + w[i]);
            values.push_back(v);
        }
        current->values[field] = values;
        given[field] = true;
    }
    if (!finish("itemtype.txt")) return false;
    for (int t = 0; t < kItemTypeSlots; ++t)
        if (t != kSharedSlot && !itemTypes.count(t)) return Fail(error, "itemtype.txt", "type " + std::to_string(t) + " missing");
    return true;
}


namespace {

constexpr int kCareerBytes = 2679;
constexpr int kPilotBytes = 20;
constexpr int kRosterAt = 156;
constexpr int kReserveAt = 690;
constexpr int kRosterSlots = 24;
constexpr int kReservePilots = 20;
constexpr int kNameBytes = 20;
constexpr int kDefaultWord8 = 999;

// A field of a default record: offset, width in bytes (1, 2, 4; 0 a name
// text of 20 bytes, -4 a calendar date), count, range and what it names.
struct CareerField {
    const char* name;
    int offset, width, count;
    int64_t low, high;
    char reference;   // 0, or 't', 'p', 'v', 'b' as CareerSource::Reference
};

const CareerField kCareerFields[] = {
    {"previewVideo", 4, 2, 1, 0, 65535, 'v'},      {"campaignPicture", 6, 2, 1, 0, 65535, 'p'},
    {"baseUid", 16, 2, 1, 0, kLastUid, 0},         {"homePoint", 18, 2, 1, 0, kLastUid, 0},
    {"date", 20, -4, 1, 0, 0, 0},                  {"time", 24, 4, 1, 0, kDaySeconds - 1, 0},
    {"daylight", 28, 4, 2, 0, kDaySeconds - 1, 0}, {"sunValue", 36, 4, 1, kI32[0], kI32[1], 0},
    {"skyCode", 40, 2, 1, 0, 3, 0},                {"windSpeed", 42, 2, 1, 0, kI16[1], 0},
    {"windHeading", 48, 2, 1, 0, 65535, 0},        {"playerRank", 50, 1, 1, 0, 4, 0},
    {"squadronMorale", 51, 2, 1, 0, 255, 0},       {"transferCount", 53, 2, 1, 0, 8, 0},
    {"reserveCount", 55, 2, 1, 0, 12, 0},          {"playerSlot", 57, 2, 1, 0, kRosterSlots - 1, 0},
    {"homeSlot", 59, 2, 1, 0, kRosterSlots - 1, 0}, {"playerName", 61, 0, 1, 0, 0, 0},
    {"areaFile", 121, 2, 1, 0, 65535, 'b'},          {"available", 123, 4, 1, 0, kRosterSlots, 0},
    {"assigned", 127, 4, 1, 0, kRosterSlots, 0},   {"flights", 131, 2, 4, 0, 6, 0},
    {"formations", 139, 2, 4, 0, 13, 0},           {"squadronFormation", 147, 2, 1, 0, 19, 0},
    {"leaderTactics", 149, 1, 4, 0, 7, 0},         {"pilotsPerFlight", 153, 2, 1, 1, 6, 0},
    {"aircraftType", 155, 1, 1, 0, 5, 0},
    {"reportPicture", 636, 2, 1, 0, 65535, 'p'},   {"reportPanelPicture", 638, 2, 1, 0, 65535, 'p'},
    {"sideFramePicture", 640, 2, 1, 0, 65535, 'p'}, {"eventLogFramePicture", 642, 2, 1, 0, 65535, 'p'},
    {"outcomeFramePicture", 644, 2, 1, 0, 65535, 'p'}, {"shellPicture", 650, 2, 1, 0, 65535, 'p'},
    {"rosterFramePicture", 652, 2, 1, 0, 65535, 'p'}, {"fileFramePicture", 654, 2, 1, 0, 65535, 'p'},
    {"filePanelPicture", 656, 2, 1, 0, 65535, 'p'}, {"hotSpotMenuPicture", 658, 2, 1, 0, 65535, 'p'},
    {"statusPanelPicture", 660, 2, 1, 0, 65535, 'p'}, {"hubPicture", 662, 2, 1, 0, 65535, 'p'},
    {"pilotListFramePicture", 664, 2, 1, 0, 65535, 'p'}, {"eventPagerFramePicture", 666, 2, 1, 0, 65535, 'p'},
    {"newsPicture", 668, 2, 1, 0, 65535, 'p'},     {"rosterPicture", 670, 2, 1, 0, 65535, 'p'},
    {"missionSetupPicture", 678, 2, 1, 0, 65535, 'p'}, {"furtherSetupText", 682, 2, 1, 0, 65535, 't'},
    {"openingSetupText", 684, 2, 1, 0, 65535, 't'}, {"pilotNameBodyText", 686, 2, 1, 0, 65535, 't'},
    {"pilotNameHeadingText", 688, 2, 1, 0, 65535, 't'},
    {"eventBudgets", 1090, 4, 2, 0, kI32[1], 0},   {"eventCandidates", 1098, 2, 4, 0, kLastUid, 0},
    {"eventTargets", 1106, 2, 4, 0, kLastUid, 0},
};

void PutLittle(std::vector<uint8_t>& bytes, int at, int64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes[static_cast<size_t>(at + i)] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

// A pilot line: list, index, name, skill, tactics, morale, wingman tactic, six crew bytes.
bool PilotLine(const std::vector<std::string>& w, const std::string& at, CareerSource* c, std::string* error) {
    const bool roster = w[0] == "roster";
    int64_t v[12];
    if (w.size() != 13) return Fail(error, at, "a pilot line takes an index, a name and ten values");
    for (size_t i = 0; i < 12; ++i)
        if (!Number(w[1 + i], &v[i])) return Fail(error, at, "not a number: " + w[1 + i]);
    const int64_t ranges[12][2] = {{0, roster ? kRosterSlots - 1 : kReservePilots - 1}, {1, 65535}, {0, 15}, {0, 3},
                                   {0, 255}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {0, 7}, {0, 7}};
    for (size_t i = 0; i < 12; ++i)
        if (!Inside(v[i], ranges[i][0], ranges[i][1])) return Fail(error, at, "value out of range: " + w[1 + i]);
    const int base = (roster ? kRosterAt : kReserveAt) + kPilotBytes * static_cast<int>(v[0]);
    if (base + kPilotBytes > static_cast<int>(c->bytes.size())) return Fail(error, at, "the pilot lies beyond the record's size");
    PutLittle(c->bytes, base, v[1], 2);
    PutLittle(c->bytes, base + 2, v[2], 1);
    PutLittle(c->bytes, base + 4, v[3], 1);
    PutLittle(c->bytes, base + 5, v[4], 2);
    PutLittle(c->bytes, base + 7, v[5], 1);
    PutLittle(c->bytes, base + 8, kDefaultWord8, 2);
    for (int i = 0; i < 6; ++i) PutLittle(c->bytes, base + 14 + i, v[6 + i], 1);
    c->references.push_back({at, 't', v[1]});
    return true;
}

bool CareerFieldLine(const std::vector<std::string>& w, const std::string& at, CareerSource* c, std::string* error) {
    const CareerField* f = nullptr;
    for (const CareerField& field : kCareerFields)
        if (w[0] == field.name) f = &field;
    if (!f) return Fail(error, at, "no field " + w[0]);
    if (w.size() != static_cast<size_t>(f->count) + 1)
        return Fail(error, at, w[0] + " takes " + std::to_string(f->count) + " values");
    const int width = f->width == 0 ? kNameBytes : f->width < 0 ? -f->width : f->width;
    if (f->offset + width * f->count > static_cast<int>(c->bytes.size()))
        return Fail(error, at, w[0] + " lies beyond the record's size");
    if (f->width == 0) {
        std::string name = w[1];
        for (char& ch : name)
            if (ch == '_') ch = ' ';
        if (name.size() >= static_cast<size_t>(kNameBytes)) return Fail(error, at, "a name of at most 19 characters");
        for (size_t i = 0; i < name.size(); ++i) c->bytes[static_cast<size_t>(f->offset) + i] = static_cast<uint8_t>(name[i]);
        return true;
    }
    for (int i = 0; i < f->count; ++i) {
        int64_t v = 0;
        if (f->width < 0) {
            if (!CampaignDate(w[1 + static_cast<size_t>(i)], &v) || v > kI32[1]) return Fail(error, at, "not a calendar date: " + w[1]);
        } else if (!Number(w[1 + static_cast<size_t>(i)], &v) || !Inside(v, f->low, f->high)) {
            return Fail(error, at, w[0] + " out of range: " + w[1 + static_cast<size_t>(i)]);
        }
        PutLittle(c->bytes, f->offset + width * i, v, width);
        if (f->reference) c->references.push_back({at, f->reference, v});
    }
    return true;
}

}  // namespace

bool CampaignTables::ReadCareer(const std::string& file, const std::string& text, std::string* error) {
    CareerSource c;
    c.file = file;
    for (const auto& [n, w] : Lines(text)) {
        const std::string at = Where(file, n);
        if (w[0] == "record") {
            int64_t size = 0;
            if (!c.bytes.empty() || w.size() != 2 || !Number(w[1], &size) || !Inside(size, 4, kCareerBytes))
                return Fail(error, at, "one record line with a size of 4-2679");
            c.bytes.assign(static_cast<size_t>(size), 0);
            PutLittle(c.bytes, 0, size, 4);
        } else if (c.bytes.empty()) {
            return Fail(error, at, "the record line first");
        } else if (w[0] == "modes") {
            for (size_t i = 1; i < w.size(); ++i) {
                int64_t mode = -1;
                if (!Number(w[i], &mode) || !Inside(mode, 0, 6)) return Fail(error, at, "game modes 0-6 expected");
                c.modes.push_back(static_cast<int>(mode));
            }
        } else if (w[0] == "roster" || w[0] == "reserve") {
            if (!PilotLine(w, at, &c, error)) return false;
        } else if (!CareerFieldLine(w, at, &c, error)) {
            return false;
        }
    }
    if (c.bytes.empty()) return Fail(error, file, "no record line");
    careers.push_back(std::move(c));
    return true;
}

bool CampaignTables::Read(const std::filesystem::path& folder, std::string* error) {
    auto read = [&](const char* name, std::string* text) { return ReadTextFile(folder / name, text, error); };
    std::string text;
    if (!read("mode0.txt", &text) || !ReadMode0(text, error)) return false;
    for (const auto& [name, count] : kOwnCounts)
        if (!read((name + ".txt").c_str(), &text) || !ReadOwn(name, text, count, error)) return false;
    for (const auto& [name, count] : kPointerCounts)
        if (!read((name + ".txt").c_str(), &text) || !ReadPointers(name, text, count, error)) return false;
    if (!read("pages.txt", &text) || !ReadPages(text, error)) return false;
    if (!read("formtab.txt", &text) || !ReadFormations(text, error)) return false;
    if (!read("itemtype.txt", &text) || !ReadItemTypes(text, error)) return false;
    for (const char* name : {"careerA.txt", "careerB.txt", "careerC.txt", "careerD.txt", "careerE.txt"})
        if (!read(name, &text) || !ReadCareer(name, text, error)) return false;
    // Every game mode has one default record.
    std::array<int, 7> records{};
    for (const CareerSource& c : careers)
        for (int mode : c.modes) ++records[static_cast<size_t>(mode)];
    for (size_t mode = 0; mode < records.size(); ++mode)
        if (records[mode] != 1)
            return Fail(error, "careerA-E.txt", "game mode " + std::to_string(mode) + " needs exactly one default record");
    return true;
}

bool CampaignTables::Check(const DemoContents& demo, std::string* error) const {
    for (const MissionSource& m : entries)
        if (!CheckMission(m, demo, error)) return false;
    // Steps go forward in time, table by table.
    auto forward = [&](const std::vector<int>& table, size_t stride, const std::string& name) {
        for (size_t i = stride; i < table.size(); ++i) {
            const MissionSource& now = entries[static_cast<size_t>(table[i])];
            if (now.date < entries[static_cast<size_t>(table[i - stride])].date)
                return Fail(error, now.where, "its date goes back behind the step before it in " + name);
        }
        return true;
    };
    if (!forward(mode0, kChoices, "game mode 0")) return false;
    for (const char* name : {"mode1", "mode2", "mode3"})
        if (!forward(pointers.at(name), 1, name)) return false;
    for (const FormationSource& f : formations) {
        if (!demo.plainTexts.count(static_cast<int>(f.name)))
            return Fail(error, f.where, "name " + std::to_string(f.name) + " is not a plain text of the demo");
        for (const auto& g : f.groups)
            if (!Inside(g[0], kI32) || !Inside(g[1], kU16) || !Inside(g[2], kI32) || !Inside(g[3], 0, 2))
                return Fail(error, f.where, "a group out of range (kind 0-2, bearing 0-65535)");
    }
    for (const auto& [type, record] : itemTypes)
        if (!demo.plainTexts.count(static_cast<int>(record.values[0][0])))
            return Fail(error, record.where, "name " + std::to_string(record.values[0][0]) + " is not a plain text of the demo");
    for (const CareerSource& c : careers)
        for (const CareerSource::Reference& r : c.references) {
            const bool ok = r.kind == 't' ? demo.plainTexts.count(static_cast<int>(r.value)) > 0
                          : r.kind == 'p' ? IsFile(r.value, kPictureDirectory) && demo.files.count(static_cast<int>(r.value))
                          : r.kind == 'b' ? IsFile(r.value, kAreaDirectory) && demo.files.count(static_cast<int>(r.value))
                                          : IsFile(r.value, kVideoDirectory) && demo.files.count(static_cast<int>(r.value));
            if (!ok)
                return Fail(error, r.where,
                            std::string(r.kind == 't' ? "text " : r.kind == 'p' ? "picture " : r.kind == 'b' ? "battlefield " : "video ") +
                                std::to_string(r.value) + " is not in the demo");
        }
    return true;
}

namespace {

constexpr char kGeneratedHeader[] = "// Generated by the data builder from data/campaign/: do not edit.\n";

std::string EntryInitialiser(const MissionSource& m) {
    std::ostringstream s;
    s << "    // " << m.where << "\n    {" << Hex(m.video) << ", " << m.title << ", " << m.description << ", " << m.date
      << ", " << m.time << ", {" << m.starts.size() << ", {";
    for (size_t i = 0; i < m.starts.size(); ++i) {
        s << (i ? ", " : "") << "{{";
        for (size_t k = 0; k < 6; ++k) s << (k ? ", " : "") << Hex(m.starts[i][k]);
        s << "}}";
    }
    s << "}}, " << Hex(m.battlefield) << ", " << m.wanted << ", " << m.perFlight << ", " << m.formation << ", " << m.sky
      << ", " << m.wind << ", " << Hex(m.heading) << ", " << Hex(m.picture) << "},\n";
    return s.str();
}

std::string PointerTable(const char* name, const std::string& dims, const std::vector<int>& table) {
    std::ostringstream s;
    s << kGeneratedHeader << "#include \"bfields/missions.h\"\n\nconst MissionEntry* const " << name << dims << " = {\n";
    for (size_t i = 0; i < table.size(); ++i)
        s << "    &g_MissionEntries[" << table[i] << "],  // " << i << "\n";
    s << "};\n";
    return s.str();
}

}  // namespace

std::map<std::string, std::string> CampaignTables::Generate() const {
    std::map<std::string, std::string> files;
    {
        std::ostringstream s;
        s << kGeneratedHeader << "#include \"bfields/missions.h\"\n\nconst MissionEntry g_MissionEntries[] = {\n";
        for (const MissionSource& m : entries) s << EntryInitialiser(m);
        s << "};\nconst int g_MissionEntryCount = " << entries.size() << ";\n";
        files["missdata.cpp"] = s.str();
    }
    files["mode0tab.cpp"] = PointerTable("g_Mode0Table", "[kMode0Pointers]", mode0);
    files["mode1tab.cpp"] = PointerTable("g_Mode1Table", "[kMode1Pointers]", pointers.at("mode1"));
    files["mode2tab.cpp"] = PointerTable("g_Mode2Table", "[kMode2Pointers]", pointers.at("mode2"));
    files["mode3tab.cpp"] = PointerTable("g_Mode3Table", "[kMode3Pointers]", pointers.at("mode3"));
    files["multitab.cpp"] = PointerTable("g_MultiplayerTable", "[kMultiplayerMissions]", pointers.at("multi"));
    files["quicktab.cpp"] = PointerTable("g_QuickTable", "[kQuickMissions]", pointers.at("quick"));
    {
        std::ostringstream s;
        s << kGeneratedHeader << "#include \"bfields/missions.h\"\n\n"
          << "const MissionEntry* const g_MissionPageTable[kPageBranches][kMissionPages][kMissionPageSlots] = {\n";
        for (const auto& branch : pages) {
            s << "    {\n";
            for (const auto& row : branch) {
                s << "        {";
                for (int e : row) s << "&g_MissionEntries[" << e << "], ";
                s << "nullptr, nullptr},\n";
            }
            s << "    },\n";
        }
        s << "};\n";
        files["pagetab.cpp"] = s.str();
    }
    {
        std::ostringstream s;
        s << kGeneratedHeader << "#include \"bfields/formtab.h\"\n\nconst uint8_t g_FormationBlock[kFormationBlockBytes] = {\n";
        auto bytes = [&](int64_t v, int n) {
            for (int i = 0; i < n; ++i) s << ((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF) << ", ";
        };
        for (const FormationSource& f : formations) {
            s << "    // " << f.where << "\n    ";
            bytes(f.name, 2);
            for (const auto& g : f.groups) bytes(g[0], 4), bytes(g[1], 2), bytes(g[2], 4), bytes(g[3], 2);
            s << "\n";
        }
        s << "};\nconst int8_t g_RowTable[kRowTableEntries] = {";
        for (int r : rowTable) s << r << ", ";
        s << "};\nconst int8_t g_ColumnTable[kColumnTableEntries] = {";
        for (int r : columnTable) s << r << ", ";
        s << "};\n";
        files["formdata.cpp"] = s.str();
    }
    {
        std::ostringstream s;
        s << kGeneratedHeader << "#include \"bfields/itemtype.h\"\n\nItemType g_ItemTypeRecords[kItemTypeRecords] = {\n";
        std::map<int, int> recordOf;
        for (const auto& [type, record] : itemTypes) {
            recordOf[type] = static_cast<int>(recordOf.size());
            s << "    // type " << type << ": " << record.where << "\n    {";
            for (size_t i = 0; i < kItemFields.size(); ++i) {
                s << "." << kItemFields[i].name << " = ";
                const auto& v = record.values[i];
                if (kItemFields[i].count > 1) s << "{";
                for (size_t k = 0; k < v.size(); ++k) {
                    // The lowest 32-bit value has no literal of its own type.
                    if (v[k] == kI32[0]) s << (k ? ", " : "") << "INT32_MIN";
                    else s << (k ? ", " : "") << v[k];
                }
                if (kItemFields[i].count > 1) s << "}";
                s << ", ";
            }
            s << "},\n";
        }
        recordOf[kSharedSlot] = recordOf[kSharedSlot - 1];
        s << "};\n\nItemType* const g_ItemTypeSlots[kItemTypeSlots] = {\n";
        for (int t = 0; t < kItemTypeSlots; ++t) s << "    &g_ItemTypeRecords[" << recordOf[t] << "],  // " << t << "\n";
        s << "};\n";
        files["itemdata.cpp"] = s.str();
    }
    {
        std::ostringstream s;
        s << kGeneratedHeader << "#include \"bfields/career.h\"\n\nnamespace {\n";
        std::array<std::string, 7> byMode;
        for (const CareerSource& c : careers) {
            const std::string name = "kRecord" + c.file.substr(6, 1);
            s << "\n// " << c.file << "\nconst uint8_t " << name << "[" << c.bytes.size() << "] = {";
            for (size_t i = 0; i < c.bytes.size(); ++i) s << (i % 24 ? " " : "\n    ") << int{c.bytes[i]} << ",";
            s << "\n};\n";
            for (int mode : c.modes) byMode[static_cast<size_t>(mode)] = name;
        }
        s << "\n}  // namespace\n\nconst uint8_t* const g_DefaultCareerRecords[kDefaultRecordModes] = {";
        for (const std::string& name : byMode) s << name << ", ";
        s << "};\n";
        files["careers.cpp"] = s.str();
    }
    return files;
}

bool CampaignTables::WriteGenerated(const std::filesystem::path& folder, std::string* error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const auto& [name, text] : Generate()) {
        const std::filesystem::path file = folder / name;
        std::ofstream out(file, std::ios::binary);
        out << text;
        if (!out.flush()) {
            *error = "cannot write " + file.string();
            return false;
        }
    }
    return true;
}

bool ReadDemoContents(const std::filesystem::path& dataFolder, const std::map<uint16_t, std::string>& names,
                      DemoContents* demo, std::string* error) {
    TextCompiler texts;
    if (!texts.ReadFolder(dataFolder / "texts", error)) return false;
    for (const auto& [number, block] : texts.blocks)
        if (block.type == kPlainType)
            for (const auto& [index, text] : block.texts) demo->plainTexts.insert(number << 8 | index);
        else if (block.type == kSequenceType)
            for (const auto& [index, row] : block.rows) demo->sequenceTexts.insert(number << 8 | index);
    for (const auto& [number, name] : names) demo->files.insert(number);
    return true;
}

}  // namespace databuild
