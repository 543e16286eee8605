// The headless machine's scripted input.
#include "platform/script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/kbdctrl.h"
#include "platform/machine.h"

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

struct EventKind {
    const char* name;
    bool (*parse)(Nanos when, std::istringstream& rest, std::string* why);
};

const EventKind kKinds[] = {
    {"key", KeyLine},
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
