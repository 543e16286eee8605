// The keyboard handler's event sink as the input driver libraries see it:
// the tail of the keyboard handler's record, handed to a library's item read.
// A library reads the key-map mode byte and calls the handler through the
// two member-function records: it adds the record's adjustment to the
// sink's address to get the handler object and calls the record's code
// with it. Freestanding: the libraries include it too.
#pragma once
#include <stdint.h>

struct KeyEventSink;

// A key event as an input library posts it: code (for example 100-102 for
// the mouse buttons), modifier byte (0: the keyboard's current modifiers)
// and kind (0 press, 2 repeat, 3 release).
struct PostedKey {
    uint8_t code;
    uint8_t modifiers;
    uint8_t kind;
};

struct PostEventRecord {
    void (*code)(void* handler, const PostedKey* key);
    intptr_t adjustment;  // added to the sink's address: the handler object
    intptr_t spare;
};

struct SetKeyCodeRecord {
    void (*code)(void* handler, int32_t keyCode, int32_t held, int32_t latch);
    intptr_t adjustment;
    intptr_t spare;
};

struct KeyEventSink {
    uint8_t keyMapMode;          // 1 while key-map mode is selected
    uint16_t eventCharacter;     // character of the event being dispatched
    int16_t eventX;              // pointer position of the event being dispatched
    int16_t eventY;
    PostEventRecord postEvent;
    SetKeyCodeRecord setKeyCode;
};
