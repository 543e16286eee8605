// The sound configuration's root sheet: the music and digital driver in
// force, the rows that open their driver lists, OK (save DIG.INI and
// MDI.INI) and cancel, both on to the final sheet. Also the message sheet
// the configuration's sheets open when something fails, and the styled
// texts every sheet of the configuration draws with.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "hardware/miles.h"
#include "install/instkit.h"
#include "text/textref.h"
#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/uitools.h"

// Texts and pictures of the sound configuration.
namespace sndcfg {
inline constexpr int16_t kRootPicture = 0x65B4;
inline constexpr int16_t kMessagePicture = 0x65B5;
// The pictures of the sheets whose buttons differ from the picture they
// would share: the driver settings sheet has cancel alone, the message
// sheet and the test play no button at all.
inline constexpr int16_t kSettingsPicture = 0x65B3;
inline constexpr int16_t kNoButtonPicture = 0x65B1;
inline constexpr uint16_t kMusicLabel = 82;
inline constexpr uint16_t kNoChoice = 84;
inline constexpr uint16_t kMessageHeading = 91;
inline constexpr uint16_t kDigitalLabel = 871;
inline constexpr uint16_t kNoDrivers = 872;
inline constexpr uint16_t kInfoLine = 1061;
inline constexpr uint16_t kLabelFont = 0x6602;
inline constexpr uint16_t kHighFont = 0x6605;
inline constexpr uint16_t kValueFont = 0x6607;
using instkit::kLight;
using instkit::kDark;
using instkit::kRemapBase;
}  // namespace sndcfg

// Message types.
enum SoundMessage : int32_t {
    kNoDriverFiles = 1,
    kNoCatalogue = 2,
    kDriverUnavailable = 3,
    kDriverRefused = 4,
    kNotSaved = 5,
};

// How a text is drawn: colour, font, style word, whether the background
// under it is restored first, and (highlighted) the focus ring's inset.
struct TextLook {
    uint8_t colour;
    uint16_t font;
    uint16_t style;
    bool background;
    int ringInset = 0;
};

// A text number, or the text a sheet holds in a field (a choice text), in
// one look when drawn and another when highlighted.
struct LookText : TextElement {
    using TextElement::TextElement;
    TextLook normal{};
    TextLook high{};
    const TextRef* held = nullptr;  // when set: the text it points at
};
// A character string (an edit field used as a label) in two looks.
struct LookLabel : EditField {
    LookLabel(int16_t x, int16_t y, int16_t w, int16_t h) : EditField(x, y, w, h) {}
    TextLook normal{};
    TextLook high{};
};

// A text element and a string label, handlers set, not yet added.
LookText* NewLookText(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t text, TextLook normal,
                      TextLook high);
LookLabel* NewLookLabel(int16_t x, int16_t y, int16_t w, int16_t h, char* buffer, int16_t size,
                        TextLook look);
// The OK and cancel hot spots: the background on the sheet with the
// input, the darker ramp on a sheet below it.
int32_t DrawHotSpot(Sheet* sheet, UiElement* element);
// Closes the sheet (parent redrawn).
int32_t CloseThisSheet(Sheet* sheet, UiElement* element);
int32_t DrawSoundTitle(Sheet* sheet, UiElement* element);
// An install sheet's heading in the bar along its top (added as a message):
// each sheet but the sound configuration's (which has its title and version)
// names itself there.
UiElement* NewSheetHeading(TextRef text);
namespace heading {
inline constexpr TextRef kInstall = 0x1A02;
inline constexpr TextRef kDestination = 0x1A03;
inline constexpr TextRef kCopy = 0x1A04;
inline constexpr TextRef kDigitalList = 0x1A05;
inline constexpr TextRef kMusicList = 0x1A06;
inline constexpr TextRef kDriverSettings = 0x1A07;
inline constexpr TextRef kManualSettings = 0x1A08;
inline constexpr TextRef kTestPlay = 0x1A09;
inline constexpr TextRef kConfirm = 0x1A0A;
inline constexpr TextRef kFinal = 0x1A0B;
}  // namespace heading

class SoundConfigSheet : public Sheet {
public:
    SoundConfigSheet();
    void BuildElements();
    void RefreshChoiceTexts();
    void ChildClosed(Sheet* closing);
    static int32_t SaveAndLeave(Sheet* sheet, UiElement* element);
    static int32_t LeaveWithoutSaving(Sheet* sheet, UiElement* element);
    static int32_t OpenMusicList(Sheet* sheet, UiElement* element);
    static int32_t OpenDigitalList(Sheet* sheet, UiElement* element);

    TextRef musicText = 0;
    TextRef digitalText = 0;
    UiElement* digitalValue = nullptr;
    UiElement* musicValue = nullptr;
};

class SoundMessageSheet : public Sheet {
public:
    explicit SoundMessageSheet(int32_t type);
    char error[256] = {};  // the kit's last error text, as it stood
    UiElement* closer = nullptr;  // its OK button, which closes it
};

// The list positions the root sheet hands to every list it opens.
struct ListPlace {
    int16_t selected;
    int16_t first;
};
extern ListPlace g_DigitalPlace;
extern ListPlace g_MusicPlace;

Sheet* NewSoundConfig();
Sheet* NewSoundMessage(int32_t type);
// The install program's exit status: 0, or 2 when the sound configuration
// found no drivers or no catalogue.
int InstallExitStatus();
void ResetInstallExitStatus();
