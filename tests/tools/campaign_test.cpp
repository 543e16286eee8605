// The data builder's campaign tables: calendar dates, the checks on the
// demo's sources, and the defects it refuses naming the line.
#include "databuild/campaign.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "databuild/dirtree.h"
#include "databuild/graphics.h"
#include "databuild/videos.h"

namespace campaign_test {

namespace fs = std::filesystem;
using databuild::CampaignTables;

// The demo's sources are read in place under BRV_SOURCE_DIR.
const fs::path kData = fs::path(BRV_SOURCE_DIR) / "data";

// What the demo holds, read once.
const databuild::DemoContents& Demo() {
    // As a function-local static, the lambda runs once and every test shares its result. The tree
    // is read first because the graphics and video readers take it and ReadDemoContents takes its
    // names. The && chain stops at the first failing read and reports its error, and d is returned
    // as far as it was filled.
    static databuild::DemoContents demo = [] {
        databuild::DirTree tree;
        databuild::VideoSet videos;
        databuild::GraphicSet graphics;
        databuild::DemoContents d;
        std::string error;
        EXPECT_TRUE(tree.Read(kData, &error) && graphics.Read(kData, &tree, &error) &&
                    videos.Read(kData, &tree, &error) && databuild::ReadDemoContents(kData, tree.names, &d, &error))
            << error;
        return d;
    }();
    return demo;
}

// 1917-05-06 is five days after 1917-05-01, so it adds 5 × 86400 = 432000 seconds. 1904-02-29 lies
// 1095 + 59 days after the start, which is 99705600 seconds. 1917-02-29 does not exist, and a date
// before 1901, a month 13 or trailing text are refused.
TEST(CampaignDates, SecondsSince1901) {
    struct Case {
        const char* text;
        bool ok;
        int64_t seconds;
    } cases[] = {
        {"1901-01-01", true, 0},          {"1917-05-01", true, 515289600}, {"1917-05-06", true, 515721600},
        {"1917-05-12", true, 516240000},  {"1917-05-24", true, 517276800}, {"1904-02-29", true, 99705600},
        {"1917-02-29", false, 0},         {"1900-12-31", false, 0},        {"1917-13-01", false, 0},
        {"1917-05-01x", false, 0},        {"May 1917", false, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 lets a success that stores nothing show up as a mismatch.
        int64_t s = -1;
        EXPECT_EQ(databuild::CampaignDate(c.text, &s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s, c.seconds) << c.text;
        }
    }
}

TEST(CampaignTables, DemoSourcesPassTheChecks) {
    CampaignTables t;
    std::string error;
    // ASSERT ends the test when reading or checking fails, since the counts below would mean
    // nothing then.
    ASSERT_TRUE(t.Read(kData / "campaign", &error)) << error;
    ASSERT_TRUE(t.Check(Demo(), &error)) << error;
    EXPECT_EQ(t.entries.size(), 61u + 22u + 15u + 16u + 22u);  // modes 0-3, quick
    // Generate returns the output texts by file name, and at throws, failing the test, if
    // itemdata.cpp is not among them.
    const auto files = t.Generate();
    EXPECT_EQ(files.size(), 11u);
    EXPECT_NE(files.at("itemdata.cpp").find("&g_ItemTypeRecords[17],  // 18"), std::string::npos);
}

// A copy of the demo's sources with one line changed (or removed).
class CampaignDefects : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs apart. Removing first clears a folder left by an
        // earlier run, so the copy does not meet an existing target.
        folder_ = fs::temp_directory_path() / ("campaign_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::copy(kData / "campaign", folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Replaces the first match of `pattern` in a file.
    void Change(const std::string& file, const std::string& pattern, const std::string& with) {
        // The file is read whole and only its first match is replaced. In a replacement such as
        // "$014", group 01 is followed by a literal 4, because the two-digit form keeps the 4 from
        // joining the group number.
        std::ifstream in(folder_ / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string changed = std::regex_replace(text, std::regex(pattern), with,
                                                       std::regex_constants::format_first_only);
        // An unmatched pattern fails here, so no case silently checks the unchanged sources. Being
        // fatal inside a helper, it returns only from Change and not from the test.
        ASSERT_NE(changed, text) << pattern;
        // Binary mode with truncation writes the text back byte for byte, with no newline
        // translation.
        std::ofstream(folder_ / file, std::ios::binary | std::ios::trunc) << changed;
    }

    // Returns empty when the sources read and pass the checks, otherwise the error of whichever
    // step failed. An empty result makes the find below return npos, so a defect that is accepted
    // fails its case.
    std::string Refusal() {
        CampaignTables t;
        std::string error;
        if (t.Read(folder_, &error) && t.Check(Demo(), &error)) return "";
        return error;
    }

    fs::path folder_;
};

TEST_F(CampaignDefects, RefusedNamingTheLine) {
    struct Case {
        const char* file;
        const char* pattern;
        const char* with;
        const char* expected;  // in the report
    } cases[] = {
        // A field out of range.
        {"mode0.txt", R"((\n2 +2 .*0x7904 \d+ +\d+ +\d+ +)3)", "$014", "mode0.txt line 22: sky code out of range"},
        {"mode0.txt", R"(\n3 +1 +1917-05-06  43200)", "\n3     1      1917-05-06  99999", "mode0.txt line 24: time of day"},
        {"quick.txt", R"(0x180,0x181)", "0x180,0xFFF", "quick.txt line 6: start-set word out of range"},
        {"formtab.txt", R"(2800/0x5555/500/2)", "2800/0x5555/500/3", "formtab.txt line 12: a group out of range"},
        {"formtab.txt", R"(career5)", "career43", "formtab.txt line 38: career record 0-42 expected: career43"},
        {"itemtype.txt", R"(engineKind +0)", "engineKind 3", "itemtype.txt line 16: engineKind out of range"},
        {"mode0.txt", R"(0x7901)", "0x7A01", "mode0.txt line 16: battlefield file 0x7A01"},
        {"mode0.txt", R"(0x7901)", "0x79FF", "mode0.txt line 16: battlefield file 0x79FF is not in the demo"},
        {"careerA.txt", R"(areaFile 28351)", "areaFile 28359", "battlefield 28359 is not in the demo"},
        // An empty slot.
        {"mode0.txt", R"(\n5 +1 [^\n]*)", "", "mode0.txt: step 5 choice 1 has no entry"},
        {"mode2.txt", R"(\n14 +1917-08-09[^\n]*)", "", "mode2.txt: index 14 has no entry"},
        {"mode1.txt", R"(\n21 +1918)", "\n22    1918", "mode1.txt line 39: an index 0-21 expected"},
        {"pages.txt", R"(\n1 +4 [^\n]*)", "", "pages.txt: branch 1 page 4 missing"},
        {"itemtype.txt", R"(\ntype 22 like 21\n)", "\n", "itemtype.txt: type 22 missing"},
        // A text, video or picture the demo lacks.
        {"mode0.txt", R"(0xC803)", "0xC8FF", "mode0.txt line 16: video 0xC8FF"},
        {"mode0.txt", R"(0x6551)", "0x65FF", "mode0.txt line 16: picture 0x65FF"},
        {"mode0.txt", R"(12085 )", "12092 ", "mode0.txt line 16: title 12092"},
        {"quick.txt", R"( 602 )", " 10865 ", "quick.txt line 6: description 10865"},
        {"itemtype.txt", R"(name +1250)", "name 1249", "itemtype.txt line 9: name 1249"},
        {"formtab.txt", R"(record 0   1378)", "record 0   1402", "formtab.txt line 12: name 1402"},
        // Step dates that go backwards.
        {"mode0.txt", R"(\n(10 +0 +)1917-05-15)", "\n$011917-05-12", "mode0.txt line 44: its date goes back"},
        {"mode3.txt", R"(\n(7 +)1917-10-17)", "\n$011917-10-09", "mode3.txt line 26: its date goes back behind the step before it in mode3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // SetUp runs again for each case, so every case starts from a fresh copy that holds only
        // its own change.
        SetUp();
        Change(c.file, c.pattern, c.with);
        // Refusal runs a second time only to print the report when the expectation fails.
        EXPECT_NE(Refusal().find(c.expected), std::string::npos) << Refusal();
    }
}

}  // namespace
