// The README's flight-key table against the flight key map: the keys each
// row names, read as a player reads them, give through the map the key
// codes the row's action is read by; every row is such an action and every
// code the flight reads is in the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "H/flightkeys.h"
#include "screens/flight/flightkm.h"

namespace flightkeys_test {

using namespace flightkey;

// A row's action, by words of its description, and the codes its keys give
// in order (with Shift, where the row says so, the second list).
struct Action {
    const char* words;
    std::vector<int> codes;
    std::vector<int> shifted;
};

const Action kActions[] = {
    {"stick back (nose up), stick forward", {kElevatorDown, kElevatorUp}, {}},
    {"stick left, right", {kAileronLeft, kAileronRight}, {}},
    {"rudder left, right", {kRudderLeft, kRudderRight}, {}},
    {"throttle 10 %",
     {kThrottle10, kThrottle10 + 2, kThrottle10 + 4, kThrottle10 + 6, kThrottle10 + 8, kThrottle10 + 10,
      kThrottle10 + 12, kThrottle10 + 14, kThrottle10 + 16, kThrottle100},
     {}},
    {"throttle up, down by 1 %", {kThrottleUp1, kThrottleDown1}, {}},
    {"full throttle, throttle closed", {kThrottleFull, kThrottleCut}, {}},
    {"control response", {kResponseUp, kResponseDown}, {}},
    {"fires the guns", {kGuns}, {}},
    {"drops a bomb", {kBomb}, {}},
    {"takes over from the climb-out", {kTakeOver}, {}},
    {"formation home", {kFormationHome}, {}},
    {"formation to break off", {kBreakOff}, {}},
    {"lifts the aircraft", {kAltitudeStep}, {}},
    {"the view on the own aircraft", {kOwnView}, {}},
    {"the view's target: an enemy, a friend", {kEnemyView, kFriendView, kObjectiveView, kRouteView, kSubjectView}, {}},
    {"searched anew", {kNearestEnemy, kNearestFriend, kNearestObjective}, {}},
    {"back at the current route point", {kRouteRestart}, {}},
    {"keeps the view's target", {kTargetKept}, {}},
    {"the view on an enemy; pressed again, back to no target", {kEnemyToggle}, {}},
    {"the cockpit view, looking ahead", {kCockpitUpView}, {}},
    {"orbit view", {kOrbitView}, {}},
    {"fixed view", {kFixedView}, {}},
    {"pass-by view", {kPassByView}, {}},
    {"gun sight view", {kSightView}, {}},
    {"the orbit view and the cockpit view in turn", {kViewCycle}, {}},
    {"kill view", {kKillView}, {}},
    {"turn the outside camera",
     {kCamera8, kCamera2, kCamera4, kCamera6, kCamera7, kCamera9, kCamera1, kCamera3},
     {kCameraFast8, kCameraFast2, kCameraFast4, kCameraFast6, kCameraFast7, kCameraFast9, kCameraFast1,
      kCameraFast3}},
    {"camera nearer, farther", {kCameraNearer, kCameraFarther}, {kCameraFastNearer, kCameraFastFarther}},
    {"camera back to the view's own place", {kCameraReset}, {}},
    {"steps the panel rows", {kPanelRows}, {}},
    {"in place of the throttle", {kPanelOption}, {}},
    {"pause", {kPause}, {}},
    {"landscape's detail", {kDetail}, {}},
    {"saves the screen", {kScreenshot}, {}},
    {"the in-flight map", {kMap}, {}},
    {"with time acceleration", {kAcceleratedMap}, {}},
    {"the options hub", {kOptionsHub}, {}},
    {"the control options", {flightkey::kControlOptions}, {}},
    {"ends the flight at once", {kQuit}, {}},
};

// Codes in the map that no key of a keyboard gives (= and - with the E0
// prefix) or that nothing reads: the table leaves them out.
const std::set<int> kNotInTheTable = {kThrottleUp10, kThrottleDown10, kSlash,       kAltSlash,      kZ,
                                      kRightAltX,    kAltF6,          kA,           kRightCtrlC,    kRightCtrlPlus,
                                      kRightCtrlMinus};

struct Row {
    std::string keys, action;
};

// The table after the "The flight keys" paragraph, its header and rule left out.
std::vector<Row> FlightKeyRows() {
    std::ifstream in(std::string(BRV_SOURCE_DIR) + "/README.md");
    std::string line;
    bool after = false;
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        if (line.rfind("The flight keys", 0) == 0) after = true;
        if (!after) continue;
        if (line.rfind("|", 0) != 0) {
            if (!rows.empty()) break;
            continue;
        }
        const size_t middle = line.find(" | ");
        if (middle == std::string::npos) continue;
        Row r{line.substr(2, middle - 2), line.substr(middle + 3)};
        if (r.action.size() >= 2) r.action.resize(r.action.size() - 2);  // " |"
        if (r.keys == "Key" || r.keys.rfind("---", 0) == 0) continue;
        rows.push_back(r);
    }
    return rows;
}

// One key as the map sees it: a scan code and the variants it may come in.
struct Press {
    uint8_t scan = 0;
    std::vector<uint8_t> variants;
};

// The keys a keyboard has, by the names the table uses; the grey keys (the
// E0 prefix) come in variant 1 whatever is held.
struct Named {
    uint8_t scan;
    bool extended;
};
const std::map<std::string, Named> kKeys = {
    {"Space", {0x39, false}},       {"Enter", {0x1C, false}},       {"keypad Enter", {0x1C, true}},
    {"Esc", {0x01, false}},         {"Tab", {0x0F, false}},         {"Backspace", {0x0E, false}},
    {"Print Screen", {0x37, true}}, {"Up", {0x48, true}},           {"Down", {0x50, true}},
    {"Left", {0x4B, true}},         {"Right", {0x4D, true}},        {"=", {0x0D, false}},
    {"-", {0x0C, false}},           {".", {0x34, false}},           {",", {0x33, false}},
    {"keypad 0", {0x52, false}},    {"keypad 1", {0x4F, false}},    {"keypad 2", {0x50, false}},
    {"keypad 3", {0x51, false}},    {"keypad 4", {0x4B, false}},    {"keypad 5", {0x4C, false}},
    {"keypad 6", {0x4D, false}},    {"keypad 7", {0x47, false}},    {"keypad 8", {0x48, false}},
    {"keypad 9", {0x49, false}},    {"keypad .", {0x53, false}},    {"keypad +", {0x4E, false}},
    {"keypad -", {0x4A, false}},    {"F11", {0x57, false}},         {"F12", {0x58, false}},
};

// Besides the named keys: the digits, F1 to F10 and the letters.
bool Lookup(const std::string& name, Named* key) {
    static const std::string kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const uint8_t kRowStarts[] = {0x10, 0x1E, 0x2C};
    if (auto it = kKeys.find(name); it != kKeys.end()) {
        *key = it->second;
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        *key = {static_cast<uint8_t>(name[0] == '0' ? 0x0B : 0x01 + (name[0] - '0')), false};
        return true;
    }
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::stoi(name.substr(1));
        *key = {static_cast<uint8_t>(0x3B + n - 1), false};
        return n >= 1 && n <= 10;
    }
    for (int row = 0; row < 3 && name.size() == 1; ++row)
        if (const size_t at = kLetterRows[row].find(name[0]); at != std::string::npos) {
            *key = {static_cast<uint8_t>(kRowStarts[row] + at), false};
            return true;
        }
    return false;
}

// "left Ctrl+D", "Shift+K", "keypad 0 (Ins)": the modifiers held and the key.
bool ParseKey(std::string text, Press* press) {
    if (const size_t open = text.find(" ("); open != std::string::npos) text.resize(open);
    std::erase(text, '`');
    static const std::vector<std::pair<std::string, std::vector<uint8_t>>> kModifiers = {
        {"left Alt+", {2}}, {"Alt+", {2, 3}},   {"left Ctrl+", {4}}, {"Ctrl+", {4, 5}},
        {"left Shift+", {6}}, {"Shift+", {6, 7}},
    };
    std::vector<uint8_t> variants = {0};
    for (const auto& [prefix, held] : kModifiers)
        if (text.rfind(prefix, 0) == 0) {
            variants = held;
            text = text.substr(prefix.size());
            break;
        }
    Named key{};
    if (!Lookup(text, &key)) return false;
    press->scan = key.scan;
    press->variants = key.extended ? std::vector<uint8_t>{1} : variants;
    return true;
}

// A key column: keys apart by ", ", "1 ... 9" for a run of digits, and
// "keypad 8, 2, 4" for keypad 8, keypad 2, keypad 4.
bool ParseKeys(const std::string& column, std::vector<Press>* presses) {
    std::vector<std::string> names;
    std::string rest = column;
    for (size_t at; (at = rest.find(", ")) != std::string::npos; rest = rest.substr(at + 2))
        names.push_back(rest.substr(0, at));
    names.push_back(rest);
    std::vector<std::string> keys;
    for (const std::string& n : names) {
        if (n.size() == 7 && n.substr(1, 5) == " ... ") {
            for (char d = n[0]; d <= n[6]; ++d) keys.push_back(std::string(1, d));
        } else if (n.size() == 1 && std::isdigit(static_cast<unsigned char>(n[0])) && !keys.empty() &&
                   keys.back().rfind("keypad ", 0) == 0) {
            keys.push_back("keypad " + n);
        } else {
            keys.push_back(n);
        }
    }
    for (const std::string& k : keys) {
        Press p;
        if (!ParseKey(k, &p)) return false;
        presses->push_back(p);
    }
    return true;
}

// The codes the map gives the presses, one a key (0 where a variant of the
// key gives another code than its first, or none).
std::vector<int> CodesOf(const std::vector<Press>& presses, bool shifted) {
    std::vector<int> codes;
    for (const Press& p : presses) {
        std::vector<uint8_t> variants = shifted ? std::vector<uint8_t>{6, 7} : p.variants;
        int code = -1;
        for (uint8_t v : variants) {
            int found = 0;
            for (const KeyMapEntry* e = kFlightKeyMap; e->scanCode != 0; ++e)
                if (e->scanCode == p.scan && e->variant == v) found = e->keyCode;
            code = code == -1 || code == found ? found : 0;
        }
        codes.push_back(code);
    }
    return codes;
}

TEST(FlightKeyTable, EachRowsKeysGiveTheCodesOfItsAction) {
    const std::vector<Row> rows = FlightKeyRows();
    ASSERT_GT(rows.size(), 30u) << "the README's flight-key table was not found";
    std::map<const Action*, int> matched;
    std::set<int> listed;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys + " | " + r.action);
        // The action whose words the row holds; of two, the longer words.
        const Action* action = nullptr;
        for (const Action& a : kActions)
            if (r.action.find(a.words) != std::string::npos &&
                (action == nullptr || std::string(a.words).size() > std::string(action->words).size()))
                action = &a;
        if (action == nullptr) {
            ADD_FAILURE() << "no action of the flight fits the row";
            continue;
        }
        ++matched[action];
        std::vector<Press> presses;
        ASSERT_TRUE(ParseKeys(r.keys, &presses)) << "a key name the test does not know";
        EXPECT_EQ(CodesOf(presses, false), action->codes);
        listed.insert(action->codes.begin(), action->codes.end());
        if (!action->shifted.empty()) {
            EXPECT_NE(r.action.find("with Shift"), std::string::npos);
            EXPECT_EQ(CodesOf(presses, true), action->shifted);
            listed.insert(action->shifted.begin(), action->shifted.end());
        }
    }
    for (const Action& a : kActions) EXPECT_EQ(matched[&a], 1) << "rows for \"" << a.words << "\"";
    // Every code the map gives is in the table, but those it leaves out.
    for (const KeyMapEntry* e = kFlightKeyMap; e->scanCode != 0; ++e)
        if (kNotInTheTable.count(e->keyCode) == 0) {
            EXPECT_EQ(listed.count(e->keyCode), 1u) << "code " << e->keyCode << " of scan code " << int(e->scanCode)
                                                    << " variant " << int(e->variant) << " is not in the table";
        }
}

}  // namespace
