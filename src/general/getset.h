// The start-up settings record: display width, height and colour depth from
// the command line, and the operations of program start-up and shutdown.
#pragma once
#include <cstdint>
#include <string>

class GetSet {
public:
    int32_t width = 640;   // negative asks for a banked display method
    int32_t height = 480;  // always width * 3 / 4
    int16_t depth = 8;     // 8, 15 or 24; negative asks for the alternative library

    static void ReadCommandLine(GetSet& settings, int argc, char** argv);
    static void EchoParamters(const GetSet& settings);
    static void StartUp(GetSet& settings);
    static void ShutDown(GetSet& settings);
    static void PrintBanner(const GetSet& settings);
};

// The widest display the command line accepts; wider is refused before it
// can reach the display set-up.
inline constexpr int32_t kMaxDisplayWidth = 4096;

// The width a command line asks for the flights: its width when that is
// not the menus' 640 (either sign), else 0. The front end is drawn for
// 640 x 480 and always runs there; another width is the one the flights
// fly in, for this run.
int16_t FlightWidthAsked(const GetSet& settings);

// The display options of the last command line read, as typed and in line
// order ("-mh -m1280"); empty when there were none. The report of a display
// that cannot be had names them.
const std::string& DisplayOptions();
