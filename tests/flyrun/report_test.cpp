// flyrun --report's words (the recorder's Describe): each line says what
// its figure counts, and the lines on the home field agree with each other
// however the flight went.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/flightrec.h"

namespace report_test {

using testflight::FlightRecord;
using testflight::Kill;

struct HomeCase {
    const char* name;
    bool away;
    uint32_t awayAt, homeAt;
    int32_t endReason;
    bool homeAtEnd;
    std::vector<const char*> lines;    // each printed whole
    std::vector<const char*> absent;   // none of these printed
};

// A flight that never went far from its field is over it at the end
// without ever coming back to it: each line names its measure, so that
// both read true.
const HomeCase kHomeCases[] = {
    {"never away, ends over home", false, 0, 0, 11, true,
     {"home field: never more than 5 km from it\n", "at the end: within 3 km of its home field\n"},
     {"never back", "3 km or more"}},
    {"away and back, ends over home", true, 6000, 42000, 11, true,
     {"home field: more than 5 km from it at 60.00 s, back within 3 km of it at 420.00 s\n",
      "at the end: within 3 km of its home field\n"},
     {"never back", "never more", "3 km or more"}},
    {"away, never back, ends away", true, 6000, 0, 6, false,
     {"home field: more than 5 km from it at 60.00 s, never back within 3 km of it\n",
      "at the end: 3 km or more from its home field\n"},
     {"within 3 km of its home field\n"}},
    {"away, no end yet", true, 6000, 0, 0, false,
     {"home field: more than 5 km from it at 60.00 s, never back within 3 km of it\n"},
     {"at the end"}},
};

TEST(FlyrunReport, HomeFieldLinesSayWhatTheyMeasureAndAgree) {
    for (const HomeCase& c : kHomeCases) {
        SCOPED_TRACE(c.name);
        FlightRecord r;
        r.homeKnown = true;
        r.away = c.away, r.awayAt = c.awayAt, r.homeAt = c.homeAt;
        r.endReason = c.endReason, r.endAt = 50000, r.homeAtEnd = c.homeAtEnd;
        const std::string out = testflight::Describe(r);
        for (const char* line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        for (const char* word : c.absent) EXPECT_EQ(out.find(word), std::string::npos) << word << "\n" << out;
    }
    FlightRecord none;
    EXPECT_NE(testflight::Describe(none).find("home field: none\n"), std::string::npos);
}

// The destroyed enemies are everyone's, the route's attack targets among
// them: the count says so, and the player's own (the aircraft whose last
// hit was its) are counted apart.
TEST(FlyrunReport, KillsCountEveryonesAndThePlayersApart) {
    FlightRecord r;
    r.kills = {Kill{1290, 30000, true, true}, Kill{1291, 31000, true, false}, Kill{1400, 32000, false, false},
               Kill{3396, 33000, false, false, true}};
    const std::string out = testflight::Describe(r);
    EXPECT_NE(out.find("enemies destroyed during the flight, by anyone: 4 (aircraft UID 1290 at 300.00 s, the "
                       "player's) (aircraft UID 1291 at 310.00 s) (ground unit UID 1400 at 320.00 s) (attack target "
                       "UID 3396 at 330.00 s)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("of them enemy aircraft whose last hit was the player's: 1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("kills"), std::string::npos) << out;
}

// flyrun --gentle alone flies the scripted pilot by the hint from the
// start: off the field with its flight and at its place two minutes on.
// Before, without --rejoin or --pilot it flew nothing, and the player's
// aircraft stood on the field.
TEST(FlyrunOptions, GentleAloneFollowsTheHint) {
    const std::string command = "cd " BRV_BINARY_DIR "/demo/game && BRV_BACKEND=headless BRV_DRIVE_D=$PWD/../cd "
                                "BRV_CD=D ../../tests/flyrun c0.0.0 --gentle --report --minutes 2 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_NE(out.find("off the ground at"), std::string::npos) << out;
    EXPECT_EQ(out.find("never off the ground"), std::string::npos) << out;
    // The place two minutes on, as the report's track gives it.
    const size_t at = out.find(" 120 s: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LT(std::atoi(out.c_str() + at + 8), 500) << out;
}

}  // namespace
