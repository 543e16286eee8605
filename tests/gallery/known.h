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
    // The result-reset sheet's plates: half their frame changes by 3.48 (132 of 260 pixels needed).
    {"game-reset-0.png", "21360,1240 18120,1240"},
    {"game-reset-1.png", "21360,1240 18120,1240"},
    {"game-reset-2.png", "21360,1240 18120,1240"},
    {"game-reset-3.png", "21360,1240 18120,1240"},
    // The flight plan's formation arrows: white to yellow (1.07).
    {"game-flight-plan-0.png",
     "12560,7104 12920,7104 12560,12280 12920,12280 5360,16680 5360,17400 5360,18120 12560,1920 12920,1920"},
    {"game-flight-plan-1.png",
     "12560,7104 12920,7104 12560,12280 12920,12280 5360,16680 5360,17400 5360,18120 12560,1920 12920,1920"},
    {"game-flight-plan-2.png",
     "12560,7104 12920,7104 12560,12280 12920,12280 5360,16680 5360,17400 5360,18120 12560,1920 12920,1920"},
    {"game-flight-plan-3.png",
     "4600,12280 4960,12280 20520,12280 20880,12280 5360,16680 5360,17400 5360,18120 12560,1920 12920,1920"},
    // The mission set-up: recoloured by 1.27-2.25; its question's yes and no by 2.24.
    {"game-mission-setup-0.png",
     "19040,3360 19640,3360 24600,4560 24600,5240 24600,5680 24600,6560 24600,7240 24600,7680 24600,8600 24600,9280 "
     "24600,9720 24600,10640 24600,11320 24600,11760 24600,12680 24600,13360 24600,13800 24600,14720 24600,15400 "
     "24600,15840 24600,16760 24600,17440 24600,17880 19040,280 19640,280 21680,560 23560,520 15240,1200 20160,1480 "
     "21480,1440 22080,1480 20240,2440 23800,2520"},
    {"game-mission-setup-1.png",
     "19040,3360 19640,3360 24600,4560 24600,5240 24600,5680 24600,6560 24600,7240 24600,7680 24600,8600 24600,9280 "
     "24600,9720 24600,10640 24600,11320 24600,11760 24600,12680 24600,13360 24600,13800 24600,14720 24600,15400 "
     "24600,15840 24600,16760 24600,17440 24600,17880 19040,280 19640,280 21680,560 23560,520 15240,1200 20160,1480 "
     "21480,1440 22080,1480 20240,2440 23800,2520"},
    {"game-mission-setup-2.png",
     "19040,3360 19640,3360 24600,4560 24600,5240 24600,5680 24600,6560 24600,7240 24600,7680 24600,8600 24600,9280 "
     "24600,9720 24600,10640 24600,11320 24600,11760 24600,12680 24600,13360 24600,13800 24600,14720 24600,15400 "
     "24600,15840 24600,16760 24600,17440 24600,17880 19040,280 19640,280 21680,560 23560,520 15240,1200 20160,1480 "
     "21480,1440 22080,1480 20240,2440 23800,2520"},
    {"game-mission-setup-3.png",
     "19040,3360 19640,3360 24600,4560 24600,5240 24600,5680 24600,6560 24600,7240 24600,7680 24600,8600 24600,9280 "
     "24600,9720 24600,10640 24600,11320 24600,11760 24600,12680 24600,13360 24600,13800 24600,14720 24600,15400 "
     "24600,15840 24600,16760 24600,17440 24600,17880 19040,280 19640,280 21680,560 23560,520 15240,1200 20160,1480 "
     "21480,1440 22080,1480 20240,2440 23800,2520"},
    {"game-mission-setup-question.png", "10200,1960 10200,3760"},
    // The mission pages' rows: the focus changes nothing.
    {"game-mission-page-1.png", "3640,3600 3640,4320 3640,5040 3640,5760"},
    // The flights sheet: the focus changes nothing, or by 2.13 at most; its choice frames by 1.66.
    {"game-flights-0.png",
     "320,320 13880,320 240,2800 13800,2800 14920,2800 240,3920 1360,3920 13800,3920 14920,3920 240,5040 1360,5040 "
     "13800,5040 14920,5040 240,6160 1360,6160 13800,6160 14920,6160 240,7280 1360,7280 13800,7280 14920,7280 "
     "240,8400 1360,8400 13800,8400 14920,8400 320,9960 240,12440 1360,12440 14920,12440 240,13560 1360,13560 "
     "14920,13560 240,14680 1360,14680 14920,14680 240,15800 1360,15800 14920,15800 240,16920 1360,16920 "
     "14920,16920 240,18040 1360,18040 14920,18040"},
    {"game-flights-0-focus.png",
     "13800,5040 14920,5040 240,6160 1360,6160 13800,6160 14920,6160 240,7280 1360,7280 13800,7280 14920,7280 "
     "240,8400 1360,8400 13800,8400 14920,8400 320,9960 240,12440 1360,12440 14920,12440 240,13560 1360,13560 "
     "14920,13560 240,14680 1360,14680 14920,14680 240,15800 1360,15800 14920,15800 240,16920 1360,16920 "
     "14920,16920 240,18040 1360,18040 14920,18040 320,320 13880,320 240,2800 13800,2800 14920,2800 240,3920 "
     "1360,3920 13800,3920 14920,3920 240,5040 1360,5040"},
    {"game-flights-columns.png",
     "240,8400 1360,8400 13800,8400 14920,8400 320,9960 240,12440 1360,12440 14920,12440 240,13560 1360,13560 "
     "14920,13560 240,14680 1360,14680 14920,14680 240,15800 1360,15800 14920,15800 240,16920 1360,16920 "
     "14920,16920 240,18040 1360,18040 14920,18040 320,320 13880,320 240,2800 13800,2800 14920,2800 240,3920 "
     "1360,3920 13800,3920 14920,3920 240,5040 1360,5040 13800,5040 14920,5040 240,6160 1360,6160 13800,6160 "
     "14920,6160 240,7280 1360,7280 13800,7280 14920,7280"},
    {"game-flight-choice.png", "3760,4000 3760,4800 3760,5600 3760,6400 3760,7200 3760,8000"},
    {"game-pilot-choice.png", "3760,4000 3760,4800 3760,5600 3760,6400 3760,7200"},
    // The connection kind frame's kinds: 2.12.
    {"game-connection-kind.png", "0,1600 0,2400 0,800"},
    // The display options, their list of sizes and their question: 19-28 pixels change by 3 or
    // more (72-200 needed).
    {"game-display-options.png", "400,1200 0,2000 0,2800 0,3600 0,4400 0,5200 0,6000 0,7200"},
    {"game-display-resolutions.png",
     "400,400 400,1120 400,1840 400,2560 400,3280 400,4000 400,4720 400,5440 400,6160 400,6880 400,7600"},
    {"game-display-confirm.png", "0,7200 3200,7200"},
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
