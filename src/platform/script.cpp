// The headless machine's scripted input.
#include "platform/script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/gameport.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "platform/mousedrv.h"

namespace platform {
namespace {

constexpr Nanos kMillisecond = 1000000;
constexpr int64_t kLatestMs = int64_t{1} << 40;

bool ParseNumber(const std::string& text, int base, int64_t max, int64_t* out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, base);
    if (*end != '\0' || v < 0 || v > max) return false;
    *out = v;
    return true;
}

// "<key> press|release"
bool KeyLine(Nanos when, std::istringstream& rest, std::string* why) {
    std::string keyText, action, extra;
    rest >> keyText >> action;
    if (rest >> extra) {
        *why = "too many words";
        return false;
    }
    int64_t key = 0;
    if (!ParseNumber(keyText, 16, 0xFFFF, &key) ||
        ((key & 0xFF00) != 0 && (key & 0xFF00) != KeyboardController::kExtended &&
         key != KeyboardController::kPause) || (key & 0x80) != 0 || (key & 0xFF) == 0) {
        *why = "a key is a set-1 make code in hexadecimal, e0 in front for extended keys";
        return false;
    }
    if (action != "press" && action != "release") {
        *why = "a key is pressed or released";
        return false;
    }
    TheKeyboardController().KeyAt(when, static_cast<uint16_t>(key), action == "press");
    return true;
}

bool ParseSigned(const std::string& text, int64_t least, int64_t most, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < least || v > most) return false;
    *out = v;
    return true;
}

bool NoMoreWords(std::istringstream& rest, std::string* why) {
    std::string extra;
    if (rest >> extra) {
        *why = "too many words";
        return false;
    }
    return true;
}

// "<number> press|release", the number from 1 to `most`.
bool ButtonWords(std::istringstream& rest, int most, const char* device, int64_t* button, bool* down,
                 std::string* why) {
    std::string numberText, action;
    rest >> numberText >> action;
    if (!ParseNumber(numberText, 10, most, button) || *button < 1) {
        *why = std::string("a ") + device + " button is 1 to " + std::to_string(most);
        return false;
    }
    if (action != "press" && action != "release") {
        *why = "a button is pressed or released";
        return false;
    }
    *down = action == "press";
    return NoMoreWords(rest, why);
}

// "<across> <down>": mouse motion in mickeys.
bool PointerLine(Nanos when, std::istringstream& rest, std::string* why) {
    std::string acrossText, downText;
    rest >> acrossText >> downText;
    int64_t across = 0, down = 0;
    if (!ParseSigned(acrossText, -32768, 32767, &across) || !ParseSigned(downText, -32768, 32767, &down)) {
        *why = "pointer motion is two numbers of mickeys, across and down, -32768 to 32767";
        return false;
    }
    if (!NoMoreWords(rest, why)) return false;
    TheMouseDriver().MoveAt(when, static_cast<int32_t>(across), static_cast<int32_t>(down));
    return true;
}

bool MouseButtonLine(Nanos when, std::istringstream& rest, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(rest, MouseDriver::kButtons, "mouse", &button, &down, why)) return false;
    TheMouseDriver().ButtonAt(when, static_cast<int>(button), down);
    return true;
}

// "<axis> <position>": a joystick axis, 0-3, at -32768 to 32767.
bool StickLine(Nanos when, std::istringstream& rest, std::string* why) {
    std::string axisText, positionText;
    rest >> axisText >> positionText;
    int64_t axis = 0, position = 0;
    if (!ParseNumber(axisText, 10, joyport::kAxes - 1, &axis) ||
        !ParseSigned(positionText, GamePort::kLowest, GamePort::kHighest, &position)) {
        *why = "a stick line is an axis 0 to 3 and a position -32768 to 32767";
        return false;
    }
    if (!NoMoreWords(rest, why)) return false;
    TheGamePort().SetAxisAt(when, static_cast<int>(axis), static_cast<int32_t>(position));
    return true;
}

bool StickButtonLine(Nanos when, std::istringstream& rest, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(rest, GamePort::kStickButtons, "stick", &button, &down, why)) return false;
    TheGamePort().SetStickButtonAt(when, static_cast<int>(button), down);
    return true;
}

bool PadLine(Nanos when, std::istringstream& rest, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(rest, GamePort::kPadButtons, "pad", &button, &down, why)) return false;
    TheGamePort().SetPadButtonAt(when, static_cast<int>(button), down);
    return true;
}

struct EventKind {
    const char* name;
    bool (*parse)(Nanos when, std::istringstream& rest, std::string* why);
};

const EventKind kKinds[] = {
    {"key", KeyLine},
    {"pointer", PointerLine},
    {"button", MouseButtonLine},
    {"stick", StickLine},
    {"stickbutton", StickButtonLine},
    {"pad", PadLine},
};

}  // namespace

bool LoadScriptText(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string timeText, kind;
        if (!(words >> timeText)) continue;
        std::string why = "unknown event";
        int64_t ms = 0;
        bool ok = false;
        if (!ParseNumber(timeText, 10, kLatestMs, &ms)) {
            why = "a line starts with a time in milliseconds";
        } else if (words >> kind) {
            for (const EventKind& k : kKinds)
                if (kind == k.name) ok = k.parse(ms * kMillisecond, words, &why);
        }
        if (!ok) {
            *error = "BRV_SCRIPT line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool LoadScript(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "BRV_SCRIPT file cannot be read: \"" + path + "\"";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return LoadScriptText(text.str(), error);
}

}  // namespace platform
