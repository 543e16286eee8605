// The sound kit: the stand-in for the audio interface library the programs
// drive their sound with. It reads the driver settings files (DIG.INI,
// MDI.INI) and its own driver files, runs timers for the program, plays
// digital samples (RIFF WAVE and Creative voice files) on the channels of a
// digital driver, and XMIDI sequences on a music driver. Everything is
// mixed here; music is rendered with a General MIDI synthesiser. Output goes
// to the machine's sound sink (the host's audio device, nothing, or a
// recording in tests).
//
// Timers and sequence callbacks run inside the machine's interrupt delivery
// (Machine::Service), never on a thread of their own.
//
// Data handed to the kit (sample and sequence files) stays the caller's: the
// kit plays it in place, so it must stay put while it plays. Every size is
// passed with its data, and data the kit cannot use is refused, never read
// past its end.
#pragma once
#include <cstdint>

struct AilDigDriver;
struct AilMdiDriver;
struct AilSample;
struct AilSequence;
using AilTimer = int32_t;  // -1: none

// The I/O parameters of a driver (24 bytes as stored): -1 in a 16-bit
// field means the driver does not use it.
struct AilIoSettings {
    int16_t port;
    int16_t irq;
    int16_t dma8;
    int16_t dma16;
    int32_t reserved[4];
};

// What the INI reader gives: device name, driver file name, I/O settings.
struct AilIniRecord {
    char deviceName[128];
    char driverName[128];
    AilIoSettings io;
};

using AilTimerCallback = void (*)(uint32_t user);
using AilTriggerCallback = void (*)(AilSequence* sequence, int32_t channel, int32_t value);
using AilSequenceCallback = void (*)(AilSequence* sequence);
using AilAllocHook = void* (*)(uint32_t bytes);
using AilFreeHook = void (*)(void* block);

// Sample and sequence status.
enum : int32_t {
    kAilFree = 1,      // handle allocated, nothing set up
    kAilDone = 2,      // finished or ended
    kAilPlaying = 4,
    kAilStopped = 8,   // halted, can be resumed
};

// Preferences (AIL_set_preference); the kit's own numbering.
enum : uint32_t {
    kAilDigitalRate = 1,        // mixing rate of the digital driver in Hz
    kAilDigitalChannels = 4,    // sample handles the digital driver offers
    kAilDigital16Bit = 7,       // 1: 16-bit output, 0: 8-bit
    kAilDigitalStereo = 8,      // 1: stereo output
    kAilMusicSequences = 12,    // sequence handles a music driver offers
    kAilSearchHardware = 17,    // 1: install without settings searches the driver's own
    kAilPreferences = 32,
};

// Music driver types (AIL_MDI_driver_type).
enum : int32_t { kAilGeneralMidi = 0 };

// XMIDI controllers the sequencer acts on itself.
enum : uint8_t {
    kXmidiChannelMute = 107,    // 64 or more mutes the channel, below unmutes
    kXmidiForLoop = 116,        // loop start; the value is the count, 0 forever
    kXmidiNextLoop = 117,       // loop end
    kXmidiTrigger = 119,        // calls the trigger callback with the value
};

int32_t AIL_startup();
void AIL_shutdown();
void AIL_set_memory_hooks(AilAllocHook alloc, AilFreeHook free);
int32_t AIL_set_preference(uint32_t number, int32_t value);  // returns the previous value
const char* AIL_last_error();
// The I/O settings the last driver was installed with (the settings given,
// or those the hardware search found).
const AilIoSettings* AIL_last_driver_io();
bool AIL_lock_memory(const void* start, uint32_t bytes);
void AIL_unlock_memory(const void* start, uint32_t bytes);

// Driver settings files and drivers. File names are DOS paths.
void AIL_set_GTL_filename_prefix(const char* prefix);
bool AIL_API_read_INI(AilIniRecord* ini, const char* filename);
// The same reading of a file already in memory.
bool AIL_API_read_INI_image(AilIniRecord* ini, const void* image, uint32_t size);
AilDigDriver* AIL_install_DIG_driver_file(const char* filename, const AilIoSettings* io);
AilMdiDriver* AIL_install_MDI_driver_file(const char* filename, const AilIoSettings* io);
AilDigDriver* AIL_install_DIG_driver_image(const void* image, uint32_t size, const AilIoSettings* io);
AilMdiDriver* AIL_install_MDI_driver_image(const void* image, uint32_t size, const AilIoSettings* io);
void AIL_uninstall_DIG_driver(AilDigDriver* driver);
// A driver loaded only to be looked at: its image in a block of
// conventional memory, the far pointer at byte 12 of its header set to its
// table of default I/O configurations. Null when the image is refused.
struct AilDriver {
    uint8_t* header;      // the image in conventional memory
    uint32_t size;
    uint16_t selector;    // of its DOS block
};
AilDriver* AIL_install_driver(const void* image, uint32_t size);
void AIL_uninstall_driver(AilDriver* driver);
void AIL_uninstall_MDI_driver(AilMdiDriver* driver);
int32_t AIL_MDI_driver_type(AilMdiDriver* driver);

// Timers.
AilTimer AIL_register_timer(AilTimerCallback callback);
void AIL_set_timer_user(AilTimer timer, uint32_t user);
void AIL_set_timer_frequency(AilTimer timer, uint32_t hertz);
void AIL_start_timer(AilTimer timer);
void AIL_release_timer_handle(AilTimer timer);

// Sequences.
AilSequence* AIL_allocate_sequence_handle(AilMdiDriver* driver);
void AIL_release_sequence_handle(AilSequence* sequence);
int32_t AIL_init_sequence(AilSequence* sequence, const void* file, uint32_t size, int32_t number);
void AIL_start_sequence(AilSequence* sequence);
void AIL_end_sequence(AilSequence* sequence);
void AIL_resume_sequence(AilSequence* sequence);   // the kit's; the game never calls it
int32_t AIL_sequence_status(AilSequence* sequence);
void AIL_set_sequence_volume(AilSequence* sequence, int32_t volume, int32_t milliseconds);
int32_t AIL_sequence_volume(AilSequence* sequence);
AilTriggerCallback AIL_register_trigger_callback(AilSequence* sequence, AilTriggerCallback callback);
AilSequenceCallback AIL_register_sequence_callback(AilSequence* sequence, AilSequenceCallback callback);
void AIL_send_channel_voice_message(AilMdiDriver* driver, AilSequence* sequence, int32_t status,
                                    int32_t data1, int32_t data2);
void AIL_set_XMIDI_master_volume(AilMdiDriver* driver, int32_t volume);

// Samples.
AilSample* AIL_allocate_sample_handle(AilDigDriver* driver);
void AIL_release_sample_handle(AilSample* sample);
void AIL_init_sample(AilSample* sample);
int32_t AIL_set_sample_file(AilSample* sample, const void* file, uint32_t size, int32_t block);
void AIL_start_sample(AilSample* sample);
void AIL_end_sample(AilSample* sample);
void AIL_stop_sample(AilSample* sample);
void AIL_resume_sample(AilSample* sample);
int32_t AIL_sample_status(AilSample* sample);
uint32_t AIL_sample_position(AilSample* sample);  // bytes into the sound data
void AIL_set_sample_volume(AilSample* sample, int32_t volume);        // 0-127
void AIL_set_sample_pan(AilSample* sample, int32_t pan);              // 0-127, 64 centre
void AIL_set_sample_playback_rate(AilSample* sample, int32_t hertz);
void AIL_set_sample_loop_count(AilSample* sample, int32_t count);     // 0 forever
void AIL_set_digital_master_volume(AilDigDriver* driver, int32_t volume);  // 0-127
