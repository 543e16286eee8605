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
    // The focus ring along the letters of rows whose text fills their
    // height or starts at their edge (the display options and their size
    // list, the flights sheet's and the flight plan's rows, the load and
    // save lists and name lines, the quick missions' list, the lobby, the
    // install program's lists, destination, port field and test button),
    // and of the campaign map's and the local map's small markers.
    {"game-display-options.png", "0,2000 0,2800 0,3600 0,4400 0,5200 3200,7200 400,1200"},
    {"game-display-resolutions.png", "400,1120 400,3280 400,4720 400,5440 400,6160"},
    {"game-flight-choice.png", "3760,4800"},
    {"game-flight-hub.png", "21000,6120"},
    {"game-flights-0-focus.png", "1360,15800 1360,16920 14920,5040 23880,7520 240,14680"},
    {"game-flights-0.png", "1360,15800 1360,16920 14920,5040 23880,7520 240,14680"},
    {"game-flights-columns.png", "1360,13560 1360,14680 1360,15800 1360,16920 1360,18040 14920,2800 14920,3920 14920,5040 14920,6160 14920,7280 14920,8400 23880,7520 240,14680"},
    {"game-load-0.png", "3120,7480"},
    {"game-load-1.png", "3120,7480 5360,4760 5360,5480"},
    {"game-load-2.png", "3120,7480"},
    {"game-load-3.png", "3120,7480"},
    {"game-lobby.png", "21000,6760 23640,7000 23680,4880"},
    {"game-map-0.png", "12599,12286"},
    {"game-map-1.png", "13942,10844"},
    {"game-map-2.png", "11071,11597"},
    {"game-map-markers-0-focus.png", "12599,12286"},
    {"game-map-markers-0.png", "12599,12286"},
    {"game-mission-page-1.png", "3640,5760"},
    {"game-pilot-choice.png", "3760,4800"},
    {"game-save-0.png", "3120,7480"},
    {"game-save-1.png", "3120,7480 5360,3720 5360,4760 5360,5480"},
    {"game-save-2.png", "3120,7480 5360,3720"},
    {"game-save-3.png", "3120,7480 5360,3720"},
    {"game-save-typed-0.png", "2800,1760 2800,3520 3120,7480"},
    {"game-setup-confirmed-0.png", "3760,9600"},
    {"game-setup-name-0.png", "3760,9600"},
    {"game-setup-name-1.png", "3760,9600"},
    {"game-setup-name-2.png", "3760,9600"},
    {"game-setup-name-3.png", "3760,9600"},
    {"game-setup-typed-0.png", "3760,9600"},
    {"game-shell-0-tab-1.png", "600,8800"},
    {"game-shell-0-tab-2.png", "600,8800"},
    {"game-shell-0-tab-3.png", "600,8800"},
    {"game-shell-0-tab-4.png", "600,8800"},
    {"game-shell-0-tab-5.png", "600,8800"},
    {"game-shell-0-tab-6.png", "600,8800"},
    {"game-shell-0-tab-7.png", "600,8800"},
    {"game-shell-0.png", "600,8800"},
    {"game-shell-1-focus.png", "600,8800"},
    {"game-shell-1.png", "600,8800"},
    {"game-sound-options.png", "18200,720"},
    {"install-destination-stop-1.png", "3360,15120"},
    {"install-destination-stop-2.png", "3360,15120"},
    {"install-destination-stop-3.png", "3360,15120"},
    {"install-destination-stop-4.png", "3360,15120"},
    {"install-destination.png", "3360,15120"},
    {"install-digital-list-focus.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-1.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-2.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-3.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-4.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-5.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-6.png", "3360,10360 3360,8760"},
    {"install-digital-list-stop-7.png", "3360,10360 3360,8760"},
    {"install-digital-list.png", "3360,10360 3360,8760"},
    {"install-driver-confirm-stop-1.png", "3360,7960"},
    {"install-driver-confirm-stop-2.png", "3360,7960"},
    {"install-driver-confirm.png", "3360,7960"},
    {"install-driver-settings-stop-1.png", "3360,7960"},
    {"install-driver-settings-stop-2.png", "3360,7960"},
    {"install-driver-settings-stop-3.png", "3360,7960"},
    {"install-driver-settings.png", "3360,7960"},
    {"install-manual-settings-stop-1.png", "6000,7960"},
    {"install-manual-settings-stop-2.png", "6000,7960"},
    {"install-manual-settings-stop-3.png", "6000,7960"},
    {"install-manual-settings-stop-4.png", "6000,7960"},
    {"install-manual-settings-stop-5.png", "6000,7960"},
    {"install-manual-settings-stop-6.png", "6000,7960"},
    {"install-manual-settings-stop-7.png", "6000,7960"},
    {"install-manual-settings.png", "6000,7960"},
    {"install-music-list-focus.png", "3360,7960"},
    {"install-music-list-stop-1.png", "3360,7960"},
    {"install-music-list-stop-2.png", "3360,7960"},
    {"install-music-list-stop-3.png", "3360,7960"},
    {"install-music-list.png", "3360,7960"},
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
