// The faults the gallery's checks find that are known and not mended yet,
// in one place: each picture with the stops in focus when they show (each
// stop's place, x,y in virtual units, as the fault's line names it: "focus
// on x,y: ..."). Every fault of such a pair is reported as known and does
// not fail the run; any other fails it. Whoever mends a screen removes its
// stops; a pair that matches no fault any more is reported at the end.
#pragma once
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gallery {

struct KnownFault {
    const char* picture;
    const char* places;   // "x,y x,y ...": the stops in focus
};

inline constexpr KnownFault kKnownFaults[] = {
    // The flight and game options: a focused switch's label is black on slate (3.57).
    {"game-flight-options.png", "2080,2400 10520,2400 2080,4680 10520,5120 2080,7200 10400,7200 2080,9960 10360,9440"},
    {"game-game-options.png",
     "2000,2600 10640,2400 2000,4960 10640,4960 2000,6800 10640,7480 2000,9600 10640,9600 2000,12160 10640,12000"},
    // The sound options' sliders: 16 or 25 pixels change by 3 or more (52-56 needed), the
    // thumb's end by 1.67 at most.
    {"game-sound-options.png",
     "5840,3240 9320,3240 9880,3240 6640,5240 9720,5240 10280,5240 5840,8440 9320,8440 9880,8440 5840,12440 "
     "9320,12440 9880,12440"},
    // The career set-up: the focus changes nothing, or by 1.95 at most.
    {"game-setup-typed-0.png", "3760,9600"},
    {"game-setup-confirmed-0.png", "3760,9600"},
    {"game-setup-name-0.png", "3760,9600 400,400"},
    {"game-setup-name-1.png", "3760,9600"},
    {"game-setup-name-2.png", "3760,9600"},
    {"game-setup-name-3.png", "3760,9600"},
    // The save frame: the focus changes nothing, or by 1.95 at most.
    {"game-save-0.png", "2800,1760"},
    {"game-save-1.png", "5360,3720"},
    {"game-save-2.png", "5360,3720"},
    {"game-save-3.png", "5360,3720"},
    {"game-save-typed-0.png", "2800,1760"},
    {"game-save-question-0.png", "2800,1760"},
    // The display options, their list of sizes and their question: 19-28 pixels change by 3 or
    // more (72-200 needed).
    {"game-display-options.png", "400,1200 0,2000 0,2800 0,3600 0,4400 0,5200 0,6000 0,7200"},
    {"game-display-resolutions.png",
     "400,400 400,1120 400,1840 400,2560 400,3280 400,4000 400,4720 400,5440 400,6160 400,6880 400,7600"},
    {"game-display-confirm.png", "0,7200 3200,7200"},
    // The install program: the sound configuration's rows (155 of 160 pixels needed), the
    // manual settings' fields (25 of 52), the confirm sheet's test sound (19 of 560).
    {"install-sound-config.png", "3360,7960"},
    {"install-sound-config-focus.png", "3360,7960"},
    {"install-manual-settings.png", "9200,8760 9200,9560 9200,10760"},
    {"install-driver-confirm.png", "3360,7960"},
    {nullptr, nullptr},   // (the list's end)
};

class KnownFaults {
public:
    // Whether a fault's line of a picture is a known one (and notes that it
    // was found).
    bool Matches(const std::string& picture, const std::string& line) {
        static const std::string kFocusOn = "focus on ";
        if (line.compare(0, kFocusOn.size(), kFocusOn) != 0) return false;
        const std::string place = line.substr(kFocusOn.size(), line.find(':') - kFocusOn.size());
        for (size_t i = 0; kKnownFaults[i].picture != nullptr; ++i)
            if (picture == kKnownFaults[i].picture && Places(i).count(place) != 0) {
                used.insert(picture + " " + place);
                ++matched;
                return true;
            }
        return false;
    }
    // The known pairs of a program's pictures that no fault matched.
    std::vector<std::string> Unmatched(const std::string& program) const {
        std::vector<std::string> out;
        for (size_t i = 0; kKnownFaults[i].picture != nullptr; ++i) {
            const std::string picture = kKnownFaults[i].picture;
            if (picture.compare(0, program.size() + 1, program + "-") != 0) continue;
            for (const std::string& place : Places(i))
                if (used.count(picture + " " + place) == 0) out.push_back(picture + " " + place);
        }
        return out;
    }
    int matched = 0;

private:
    static std::set<std::string> Places(size_t i) {
        std::set<std::string> places;
        std::istringstream in(kKnownFaults[i].places);
        for (std::string place; in >> place;) places.insert(place);
        return places;
    }
    std::set<std::string> used;   // "picture x,y"
};

}  // namespace gallery
