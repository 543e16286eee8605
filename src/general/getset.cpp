// The command line and the settings banner. Options start with "/" or "-"
// and are read from the last argument to the first, so the first option on
// the line wins.
#include "general/getset.h"

#include <cstdio>
#include <string>

#include "H/nocase.h"
#include "files/fileman.h"
#include "general/doserror.h"

namespace {

constexpr char kWhere[] = "C:general\\getset.cpp";
constexpr int32_t kFrontEndWidth = 640;
constexpr char kBadWidth[] = "Display width must be 1 to 4096 pixels in option %s\n";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
using nocase::Upper;
int16_t KeepSign(int16_t depth, int16_t bits) {
    return depth < 0 ? static_cast<int16_t>(-bits) : bits;
}

// Reads the width digits of an M option. False when the number is 0, too
// wide to display (which includes every number past 32 bits), or followed
// by anything: "-m1e3" or "-m640 " is no width 1 or 640 to go on with.
bool ReadWidth(const char* digits, int32_t* width) {
    int64_t value = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        value = value * 10 + (*digits - '0');
        if (value > kMaxDisplayWidth) return false;
    }
    if (value == 0 || *digits != '\0') return false;
    *width = *width < 0 ? static_cast<int32_t>(-value) : static_cast<int32_t>(value);
    return true;
}

enum class Width { None, Set, Refused };

// What an M option said that does nothing, one line each, told after the
// banner: a letter none of D, H, T, V and S is passed over, and an M with
// neither letters nor a width changes nothing; the game starts as it would
// without them, and the player knows why the display is not what was typed.
std::string& Notes() {
    static std::string notes;
    return notes;
}

void Note(const std::string& line) { Notes().insert(0, line); }

// Applies an M option; says whether it gave a width and whether that width
// was refused.
Width ApplyMode(GetSet& s, const char* text) {
    const char* c = text + 2;
    std::string passedOver;
    for (; IsLetter(*c); ++c) {
        switch (Upper(*c)) {
            case 'D': s.depth = static_cast<int16_t>(-s.depth); break;
            case 'H': s.depth = KeepSign(s.depth, 15); break;
            case 'T': s.depth = KeepSign(s.depth, 24); break;
            case 'V': s.depth = KeepSign(s.depth, 8); break;
            case 'S': s.width = -s.width; break;
            default: passedOver += *c; break;
        }
    }
    if (!passedOver.empty())
        Note("Display option " + std::string(text) + ": " + passedOver +
             " is no display letter (D, H, T, V or S) and is passed over\n");
    else if (c == text + 2 && *c == '\0')
        Note("Display option " + std::string(text) + " names neither a letter nor a width, and changes nothing\n");
    if (*c == '\0') return Width::None;
    // After the letters only a number can follow: "-m-800" or "-m=800" is
    // no width to ignore.
    if (*c < '0' || *c > '9') return Width::Refused;
    return ReadWidth(c, &s.width) ? Width::Set : Width::Refused;
}

std::string& Options() {
    static std::string options;
    return options;
}

}  // namespace

void GetSet::ReadCommandLine(GetSet& s, int argc, char** argv) {
    s.width = 640;
    s.height = 480;
    s.depth = 8;
    g_FileManager.traceStream = nullptr;
    const char* refused = nullptr;
    Options().clear();
    Notes().clear();
    for (int i = argc - 1; i >= 1; --i) {
        const char* arg = argv[i];
        if (arg == nullptr || (arg[0] != '/' && arg[0] != '-') || arg[1] == '\0') continue;
        switch (Upper(arg[1])) {
            case 'F': g_FileManager.traceStream = stderr; break;
            case 'M':
                Options().insert(0, Options().empty() ? arg : std::string(arg) + " ");
                // Only the width that takes effect (the first on the line)
                // is checked: an earlier option's width replaces a refused one.
                switch (ApplyMode(s, arg)) {
                    case Width::Set: refused = nullptr; break;
                    case Width::Refused: refused = arg; break;
                    case Width::None: break;
                }
                break;
            default: break;
        }
    }
    s.height = s.width * 3 / 4;
    EchoParamters(s);
    std::fputs(Notes().c_str(), stderr);
    if (refused != nullptr) FatalMessage(kWhere, kBadWidth, refused);
}

const std::string& DisplayOptions() { return Options(); }

int16_t FlightWidthAsked(const GetSet& s) {
    if (s.width == kFrontEndWidth || s.width == -kFrontEndWidth) return 0;
    return static_cast<int16_t>(s.width);
}

void GetSet::EchoParamters(const GetSet& s) {
    const std::string rule(80, '=');
    std::printf("%sGetSet::EchoParamters\n%s", rule.c_str(), rule.c_str());
    std::printf("Video Mode : %i bit. %ix%i pixels\n", s.depth, s.width, s.height);
}
