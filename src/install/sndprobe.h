// The sound hardware probes the driver catalogue asks: the BLASTER
// environment variable, text in the DOS start-up files, a driver's own
// default I/O settings; and the FM synthesiser's timer test.
#pragma once
#include <cstdint>
#include <cstdio>

#include "install/drvcat.h"

// The BLASTER letters in their order, each -1 when missing.
struct BlasterSettings {
    int32_t port;      // A, hexadecimal
    int32_t irq;       // I
    int32_t dma8;      // D
    int32_t dma16;     // H
    int32_t type;      // T (1 when missing)
};

bool ParseBlaster(BlasterSettings* out);
// True when a line of the text file holds the text (both in upper case);
// the text is turned to upper case in place.
bool FileContainsText(const char* path, char* text);
// The same search of an open text stream, for a text already in upper case.
bool StreamContainsText(std::FILE* file, const char* text);
bool GetDriverDefaults(IoSettings* out, const DriverRecord* driver);
void WriteOplRegister(uint8_t reg, uint8_t value);
int32_t DetectOpl();

// The environment as the runtime's getenv gives it: the machine's DOS environment.
const char* GetEnvironment(const char* name);
