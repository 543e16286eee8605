// The end of a flight: the root the flight sheet switches to once a flight
// is over.
#pragma once
#include "ui/forms.h"

Sheet* EndOfFlight();
