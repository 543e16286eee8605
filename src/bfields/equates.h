// The game's equate tables: the numbers of the program's memory that recipe
// texts may show (text blocks 0xD0 constants, 0xD1 addresses, 0xD2 offsets).
#pragma once
#include <cstdint>

#include "text/textref.h"

// The record offsets that the pointer equate's offset equates read.
inline constexpr int32_t kEquateRecordOffsets[3] = {4, 26, 147};

// Writes the offsets of block 0xD2.
void InitEquatesModule();
// The three tables, for the text manager.
EquateTables GameEquateTables();
