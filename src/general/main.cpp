// The start-up module: main's steps, the screen record's creation and
// destruction, and the build banner.
#include "general/main.h"

#include <cstdio>
#include <new>

#include "H/build.h"
#include "H/codelib.h"
#include "H/settings.h"
#include "general/comms.h"
#include "files/fileman.h"
#include "general/doserror.h"
#include "general/maths.h"
#include "graphics/wrapper.h"
#include "hardware/miles.h"
#include "input/analpub.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "ui/forms.h"
#include "ui/settings.h"

namespace {
constexpr char kWhere[] = "C:general\\main.cpp";
constexpr unsigned kHeapGrowth = 0x60000;
constexpr unsigned kStartDrawShift = 22;  // (seconds >> 22) & 0xFF draws at start
constexpr int kMouseSlot = 1;
constexpr uint32_t kPointerItemMask = (1u << 4) | (1u << 5);
}  // namespace

ScreenRecord* g_ScreenRecord = nullptr;
GetSet g_GetSet;

void InitMainModule() {
    g_GetSet = GetSet{};
    g_CommsObject = CommsObject{};
}

void DoneMainModule() {}

void GetSet::StartUp(GetSet& settings) {
    g_ScreenRecord = new ScreenRecord;
    if (g_ScreenRecord == nullptr) FatalMessage(kWhere, fatal_text::kCreateScreenRecord);
    if (!g_FileManager.Init()) FatalMessage(kWhere, fatal_text::kInitFileSystem);
    VideoMode request{settings.width, settings.height, settings.depth};
    if (!g_ScreenRecord->Initialise(request)) FatalMessage(kWhere, fatal_text::kInitialiseScreenRecord);
    int16_t vesaModes[ScreenRecord::kVesaModes];  // the list is not kept
    g_ScreenRecord->ProbeVesaModes(vesaModes);
    // The width asked is checked above and kept for the flights; the front
    // end runs at 640 x 480, the screen the end of a flight restores.
    if (FlightWidthAsked(settings) != 0) g_ScreenRecord->ChangeResolution(kMenuWidth);
    g_SoundManager.Init();
}

void LoadStartupFonts() {
    g_ScreenRecord->SetFont(kStartupFont, nullptr, nullptr, nullptr);
    g_ScreenRecord->LoadMouseCharacters(kMouseCharacters);
}

void GetSet::ShutDown(GetSet&) {
    if (g_ScreenRecord == nullptr) return;
    g_FileManager.CloseCd();
    ScreenRecord* screen = g_ScreenRecord;
    // Cleared first: a fatal error raised by the rest of the shutdown
    // must not shut down a second time.
    g_ScreenRecord = nullptr;
    screen->RestoreMode();
    delete screen;
}

void GetSet::PrintBanner(const GetSet&) {
    std::printf("Western Front flight simulation. Compiled %s %s\n", kBuildDate, kBuildTime);
}

// Slot 1 is the mouse, serving the two pointer items; slot 0 the joystick
// slot, serving what the first device setting asks for.
void StartInputDevices() {
    if (g_AnalogueManager == nullptr) return;  // the analogue module is not up
    AnalogueManager& analogue = *g_AnalogueManager;
    uint32_t pointer = kPointerItemMask;
    analogue.slots[kMouseSlot].LibraryFile = static_cast<int16_t>(codelib::kMouseLibrary);
    analogue.SetSlotItems(kMouseSlot, &pointer);
    analogue.slots[kJoystickSlot].LibraryFile = static_cast<int16_t>(codelib::kStartupInputLibrary);
    analogue.SetSlotItems(kJoystickSlot, &g_Settings.deviceSettings[0]);
    analogue.LoadDrivers();
}

int RunMain(int argc, char** argv) {
    platform::SetHeapGrowth(kHeapGrowth);
    unsigned draws = (platform::TheMachine().TimeOfDaySeconds() >> kStartDrawShift) & 0xFF;
    for (unsigned i = 0; i < draws; ++i) g_Maths.Random();
    platform::TheMachine().IgnoreCtrlBreak();
    GetSet::ReadCommandLine(g_GetSet, argc, argv);
    GetSet::StartUp(g_GetSet);
    LoadStartupFonts();
    StartInputDevices();
    ::operator delete(::operator new(kMemoryProbeBytes));
    while (RunSheetFrame(g_ScreenRecord)) {
    }
    GetSet::ShutDown(g_GetSet);
    GetSet::PrintBanner(g_GetSet);
    return 0;
}
