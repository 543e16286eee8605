// The game gallery's cases by area: each opens its screens as the game's
// own code opens them and takes their pictures.
#pragma once
#include <filesystem>

#include "gallery/shots.h"

namespace gallerycases {

// The title and what it opens: the text page, the quick missions, the
// options hub with its frames, the load frame, the campaign select and
// the career set-up.
void FrontCases(gallery::Gallery& g, const std::filesystem::path& game);
// The front end's screens as a command line's display width shows them:
// the title, the quick missions, the load frame, the options hub and the
// sound options.
void WidthCases(gallery::Gallery& g, const std::filesystem::path& game);
// A career's screens: the shell with its frames and panels, the maps, the
// flight plan, the flights sheet, the mission set-up, the reports after a
// flight, the multiplayer lobby.
void CareerCases(gallery::Gallery& g, const std::filesystem::path& game);
// The flight: its panel rows, a message, the in-flight map, the options hub.
void FlightCases(gallery::Gallery& g);

}  // namespace gallerycases
