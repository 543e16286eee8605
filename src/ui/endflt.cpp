// The end of a flight. Until its grading and the screens after a flight
// exist, it makes no sheet, so the run ends after the flight.
#include "ui/endflt.h"

Sheet* EndOfFlight() { return nullptr; }
