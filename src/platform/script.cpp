// The headless machine's scripted input.
#include "platform/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/hostmem.h"

#include "platform/gameport.h"
#include "platform/kbdctrl.h"
#include "platform/winclose.h"
#include "platform/machine.h"
#include "platform/mousedrv.h"

namespace platform {
namespace {

constexpr Nanos kMillisecond = 1000000;
// 2^40 ms times 10^6 is about 1.1 x 10^18 ns, which stays below the int64 limit once converted.
constexpr int64_t kLatestMs = int64_t{1} << 40;
// The read buffer lives on the stack, 64 KB per call.
constexpr std::size_t kReadStep = 1 << 16;

// The words of a line, as many as the longest event has and one more (to
// find a line with too many); a word past the last is empty.
class Words {
public:
    static constexpr int kMost = 6;
    // Newlines are not blanks here because the text is split into lines before this runs.
    // Splitting stops at kMost words, so a longer line still shows kMost and TooMany catches it.
    explicit Words(std::string_view line) {
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
        std::size_t i = 0;
        while (count_ < kMost) {
            while (i < line.size() && blank(line[i])) ++i;
            if (i == line.size()) break;
            std::size_t start = i;
            while (i < line.size() && !blank(line[i])) ++i;
            word_[count_++] = line.substr(start, i - start);
        }
    }
    // An index past the last word gives an empty view, so parsers can test e[1] with no bounds
    // check.
    std::string_view operator[](int i) const { return i < count_ ? word_[i] : std::string_view(); }
    int Count() const { return count_; }

private:
    std::string_view word_[kMost];
    int count_ = 0;
};

// An event's words after the time and the kind.
struct Event {
    // words is a reference, so an Event must not outlive the Words it was built from.
    Nanos when;
    const Words& words;
    // Index 0 is the first argument after the time and the kind.
    std::string_view operator[](int i) const { return words[2 + i]; }
    bool TooMany(int arguments) const { return words.Count() > 2 + arguments; }
};

// strtoll over a word: the whole word must be the number.
bool ToNumber(std::string_view text, int base, long long* value) {
    char digits[32];
    // The copy adds the terminator that strtoll needs, so words of 32 characters or more are
    // refused.
    if (text.empty() || text.size() >= sizeof digits) return false;
    text.copy(digits, text.size());
    digits[text.size()] = '\0';
    char* end = nullptr;
    *value = std::strtoll(digits, &end, base);
    // Only a fully consumed word is a number: "12x" fails.
    return *end == '\0';
}

bool ParseNumber(std::string_view text, int base, int64_t max, int64_t* out) {
    long long v = 0;
    // Signs are refused here because strtoll would accept "+5" or "-0". The result must lie in 0
    // to max.
    if (text.empty() || text[0] == '-' || text[0] == '+' || !ToNumber(text, base, &v) || v < 0 || v > max)
        return false;
    *out = v;
    return true;
}

// "<key> press|release"
bool KeyLine(const Event& e, std::string* why) {
    if (e.TooMany(2)) {
        *why = "too many words";
        return false;
    }
    int64_t key = 0;
    // The high byte must be 0, kExtended, or the whole code must equal kPause. Bit 7 must be
    // clear, making it a make code and not a break code, and the low byte must be nonzero: "1c"
    // passes, "9c" fails.
    if (!ParseNumber(e[0], 16, 0xFFFF, &key) ||
        ((key & 0xFF00) != 0 && (key & 0xFF00) != KeyboardController::kExtended &&
         key != KeyboardController::kPause) || (key & 0x80) != 0 || (key & 0xFF) == 0) {
        *why = "a key is a set-1 make code in hexadecimal, e0 in front for extended keys";
        return false;
    }
    if (e[1] != "press" && e[1] != "release") {
        *why = "a key is pressed or released";
        return false;
    }
    TheKeyboardController().KeyAt(e.when, static_cast<uint16_t>(key), e[1] == "press");
    return true;
}

// Decimal only, sign allowed, and the value must lie in least to most.
bool ParseSigned(std::string_view text, int64_t least, int64_t most, int64_t* out) {
    long long v = 0;
    if (!ToNumber(text, 10, &v) || v < least || v > most) return false;
    *out = v;
    return true;
}

bool NoMoreWords(const Event& e, int arguments, std::string* why) {
    if (e.TooMany(arguments)) {
        *why = "too many words";
        return false;
    }
    return true;
}

// "<number> press|release", the number from 1 to `most`.
bool ButtonWords(const Event& e, int most, const char* device, int64_t* button, bool* down, std::string* why) {
    // ParseNumber already refuses negatives; the check here also refuses 0.
    if (!ParseNumber(e[0], 10, most, button) || *button < 1) {
        *why = std::string("a ") + device + " button is 1 to " + std::to_string(most);
        return false;
    }
    if (e[1] != "press" && e[1] != "release") {
        *why = "a button is pressed or released";
        return false;
    }
    *down = e[1] == "press";
    // The word count is checked last, so a bad button or action is reported before "too many
    // words".
    return NoMoreWords(e, 2, why);
}

// "<across> <down>": mouse motion in mickeys.
bool PointerLine(const Event& e, std::string* why) {
    int64_t across = 0, down = 0;
    // The range matches the mouse driver's 16-bit clamp, so no value is cut short there.
    if (!ParseSigned(e[0], -32768, 32767, &across) || !ParseSigned(e[1], -32768, 32767, &down)) {
        *why = "pointer motion is two numbers of mickeys, across and down, -32768 to 32767";
        return false;
    }
    if (!NoMoreWords(e, 2, why)) return false;
    TheMouseDriver().MoveAt(e.when, static_cast<int32_t>(across), static_cast<int32_t>(down));
    return true;
}

bool MouseButtonLine(const Event& e, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(e, MouseDriver::kButtons, "mouse", &button, &down, why)) return false;
    TheMouseDriver().ButtonAt(e.when, static_cast<int>(button), down);
    return true;
}

// "<axis> <position>": a joystick axis, 0-3, at -32768 to 32767.
bool StickLine(const Event& e, std::string* why) {
    int64_t axis = 0, position = 0;
    if (!ParseNumber(e[0], 10, joyport::kAxes - 1, &axis) ||
        !ParseSigned(e[1], GamePort::kLowest, GamePort::kHighest, &position)) {
        *why = "a stick line is an axis 0 to 3 and a position -32768 to 32767";
        return false;
    }
    if (!NoMoreWords(e, 2, why)) return false;
    TheGamePort().SetAxisAt(e.when, static_cast<int>(axis), static_cast<int32_t>(position));
    return true;
}

bool StickButtonLine(const Event& e, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(e, GamePort::kStickButtons, "stick", &button, &down, why)) return false;
    TheGamePort().SetStickButtonAt(e.when, static_cast<int>(button), down);
    return true;
}

bool PadLine(const Event& e, std::string* why) {
    int64_t button = 0;
    bool down = false;
    if (!ButtonWords(e, GamePort::kPadButtons, "pad", &button, &down, why)) return false;
    TheGamePort().SetPadButtonAt(e.when, static_cast<int>(button), down);
    return true;
}

// "close": the window closed, as its close button closes it.
bool CloseLine(const Event& e, std::string* why) {
    if (!NoMoreWords(e, 0, why)) return false;
    // A close goes straight on the machine's timer list as a once-only timer.
    TheMachine().AddTimer(e.when, 0, [] { RequestWindowClose(); });
    return true;
}

struct EventKind {
    const char* name;
    bool (*parse)(const Event& e, std::string* why);
};

// Names are compared whole, so "stick" never matches "stickbutton".
const EventKind kKinds[] = {
    {"key", KeyLine},
    {"pointer", PointerLine},
    {"button", MouseButtonLine},
    {"stick", StickLine},
    {"stickbutton", StickButtonLine},
    {"pad", PadLine},
    {"close", CloseLine},
};

// One line, its comment already cut off: nothing (a blank line), or an
// event scheduled; false with the reason when the line is wrong.
bool ScheduleLine(std::string_view line, std::string* why) {
    Words words(line);
    // A blank or comment-only line is accepted and schedules nothing.
    if (words.Count() == 0) return true;
    int64_t ms = 0;
    if (!ParseNumber(words[0], 10, kLatestMs, &ms)) {
        *why = "a line starts with a time in milliseconds";
        return false;
    }
    *why = "unknown event";
    if (words.Count() < 2) return false;
    for (const EventKind& k : kKinds)
        if (words[1] == k.name) return k.parse(Event{ms * kMillisecond, words}, why);
    return false;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// Lines split on '\n', and a last line without one is still read. A '#' anywhere starts a comment.
// When this returns false, the lines before the wrong one have already been scheduled.
bool LoadScriptText(std::string_view text, std::string* error) {
    int number = 1;
    for (std::size_t at = 0; at < text.size(); ++number) {
        // With no newline left, find returns npos and min brings it back to the text's end.
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        // at can pass the text's size, which ends the loop.
        at = end + 1;
        line = line.substr(0, line.find('#'));
        std::string why;
        if (!ScheduleLine(line, &why)) {
            *error = "BRV_SCRIPT line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool LoadScript(const std::string& path, std::string* error) {
    // Opened without waiting, so that a pipe with no writer cannot hold
    // the machine's power-on: only a regular file is taken.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "BRV_SCRIPT file cannot be read: " + Quoted(path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = "BRV_SCRIPT is not a regular file: " + Quoted(path) + " (it names a text file of input events)";
        return false;
    }
    HostString text;
    // The reservation is capped, so a huge reported size allocates no more than kLargestScript.
    text.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kLargestScript));
    char buffer[kReadStep];
    bool read = true, fits = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // 0 is end of file, which counts as success; a negative result is an error.
            read = n == 0;
            break;
        }
        // The size is checked before the append, so text never grows past kLargestScript.
        if (text.size() + static_cast<std::size_t>(n) > kLargestScript) {
            fits = false;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (!fits) {
        *error = "BRV_SCRIPT is larger than " + std::to_string(kLargestScript >> 20) + " MB: " + Quoted(path);
        return false;
    }
    if (!read) {
        *error = "BRV_SCRIPT file cannot be read: " + Quoted(path);
        return false;
    }
    return LoadScriptText(text, error);
}

}  // namespace platform
