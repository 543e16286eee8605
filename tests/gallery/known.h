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
