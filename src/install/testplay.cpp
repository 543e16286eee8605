// Driver test play.
#include "install/testplay.h"

#include "H/codes.h"
#include "install/drvlist.h"
#include "install/instkit.h"
#include "install/sndcfg.h"
#include "platform/soundkit.h"

namespace {

using namespace sndcfg;

constexpr uint16_t kPlayingText = 117;
// Both texts use this one look, normal and highlighted alike.
constexpr TextLook kLook{kDark, kHighFont, 0x8050, false};

TestPlaySheet* Self(Sheet* sheet) { return static_cast<TestPlaySheet*>(sheet); }

bool Playing(TestPlaySheet* self) {
    // A digital entry is polled through its sample handle and any other through its sequence
    // handle. Only kAilPlaying counts as still sounding.
    int32_t status = self->Digital() ? AIL_sample_status(self->sample) : AIL_sequence_status(self->sequence);
    return status == kAilPlaying;
}

// Drawn every frame: the first frame that finds the sound over closes the sheet.
int32_t WatchSound(Sheet* sheet, UiElement*) {
    // The close asks for the parent sheet to be redrawn, the same as a stop by a press.
    if (!Playing(Self(sheet))) sheet->Close(uitools::kRedrawParent);
    return 0;
}

int32_t StopSound(Sheet* sheet, UiElement*) {
    TestPlaySheet* self = Self(sheet);
    // A sample is stopped and a sequence is ended. The driver itself stays installed until the
    // destructor.
    if (self->Digital()) AIL_stop_sample(self->sample);
    else AIL_end_sequence(self->sequence);
    sheet->Close(uitools::kRedrawParent);
    return 0;
}

}  // namespace

TestPlaySheet::TestPlaySheet(DriverEntry* tried) : entry(tried) {
    backgroundPicture = sndcfg::kNoButtonPicture;
    AddElement(instkit::kMessage, NewLookText(3360, 7960, 18880, 5600, kPlayingText, kLook, kLook));
    // The entry's name buffer is shown as a label of kNameBytes characters.
    AddElement(instkit::kMessage, NewLookLabel(3360, 15120, 18880, 800, entry->name, kNameBytes, kLook));
    // The element covers the whole screen and draws through WatchSound in both states. The end of
    // the sound is therefore checked every frame whether or not the element has focus, and any
    // press on it stops the sound.
    UiElement* whole = AddElement(instkit::kEveryFrameButton,
                                  KitNew<UiElement>(0, 0, forms::kScreenWidth, forms::kScreenHeight)
                                      ->SetDraw(WatchSound)
                                      ->SetDrawHighlighted(WatchSound)
                                      ->SetPress(StopSound));
    // The sheet names the keys that stop the test: Enter presses it, and so
    // do Escape and the space bar, whatever the sheet below does with them.
    PressOnEscape(this, whole);
    AddElement(instkit::kMessage, NewSheetHeading(heading::kTestPlay));
    // The blank command gets escape's handler and argument.
    SetCommand(kCommandBlank, commandTable[kCommandEscape].handler, commandTable[kCommandEscape].argument);
    if (Digital()) {
        // The test file is loaded into a block that the sheet owns and frees in its destructor.
        // The handle is allocated on the driver that StartTestPlay has just installed.
        loaded = KitNew<FileBlock>(kTestSampleFile);
        sample = AIL_allocate_sample_handle(g_InstalledDigital);
        AIL_set_sample_file(sample, loaded->Data(), loaded->Size(), 0);
        AIL_start_sample(sample);
    } else {
        loaded = KitNew<FileBlock>(kTestSequenceFile);
        sequence = AIL_allocate_sequence_handle(g_InstalledMusic);
        AIL_init_sequence(sequence, loaded->Data(), loaded->Size(), 0);
        AIL_start_sequence(sequence);
    }
}

TestPlaySheet::~TestPlaySheet() {
    // This undoes the InstallChoice made by StartTestPlay, before the sheet's test file is freed.
    UninstallChoice(entry);
    delete loaded;
    loaded = nullptr;
}

bool TestPlaySheet::Digital() const { return IsDigital(entry); }

Sheet* StartTestPlay(DriverEntry* entry, const IoSettings& io) {
    // The hardware search preference is switched off before the install.
    AIL_set_preference(kAilSearchHardware, 0);
    // A refused install returns the message sheet instead, and no test sheet is made.
    if (!InstallChoice(entry, &io)) return NewSoundMessage(kDriverRefused);
    return KitNew<TestPlaySheet>(entry);
}
