// The report frames: three small screens of one form, a framed side window
// with one or two buttons and a panel that slides in beside it with the
// text. The career news frame and panel show one between-mission news
// message, the mission outcome frame and panel how a mission or a career
// ended, the message frame and panel one message of the campaign's end.
// Each frame writes its button's value into its owner's state byte and
// closes; the owner, a report sheet, decides what follows.
#pragma once
#include <cstdint>

#include "H/codes.h"
#include "graphics/wrapper.h"
#include "screens/shell/shframe.h"
#include "screens/styles.h"
#include "ui/forms.h"
#include "ui/uitools.h"

namespace rframes {
using shframe::kFrameWidth;
using shframe::kFrameHeight;
// Where a report sheet's side frame stands.
inline constexpr VirtualPoint kFramePlace = {20680, 0};
// The owner's state byte: a frame's button writes its value; 6 asks the
// per-frame step to open the panel, which marks it handled.
inline constexpr uint8_t kContinue = 5;
inline constexpr uint8_t kEnd = 2;
inline constexpr uint8_t kOpenPanel = 6;
inline constexpr uint8_t kHandled = 0;
inline constexpr int16_t kNewsPicture = 0x651F;
// The way on after a report: the career news and message frames' continue
// buttons and the campaign summary's (the event log frame's narrow plate
// takes "Next").
inline constexpr uint16_t kContinueLabel = 0x1A63;
// The mission outcome's buttons: the mission tried again from the career
// as it was before the flight (after the first mission: the career started
// again, through its set-up), or the career ended. The footer over them
// says the same of the way on that the continue button takes.
inline constexpr uint16_t kTryAgainLabel = 0x1A64;
inline constexpr uint16_t kEndCareerLabel = 0x1A65;
inline constexpr uint16_t kStartAgainLabel = 0x1A68;
inline constexpr uint16_t kStartAgainFooter = 0x1A69;

// News texts and how each shows the mission tallies' percentage P.
inline constexpr uint16_t kFallenPilotNews = 1841;
inline constexpr uint16_t kNarrowPercentNews = 1850;
inline constexpr uint16_t kWidePercentNews[] = {1848, 1849, 1851, 1852};
inline constexpr VirtualPoint kNewsAt = {1200, 3600};
inline constexpr VirtualPoint kNewsBox = {12000, 10160};
using styles::kPlain;

inline constexpr uint16_t kOutcomeHeading = 1429;
inline constexpr uint16_t kOutcomeFooter = 1451;
inline constexpr uint16_t kHeadingFont = 0x6608;
using styles::kCentred;
inline constexpr VirtualPoint kOutcomeAt = {3760, 4640};
inline constexpr VirtualPoint kOutcomeBox = {12000, 7360};
inline constexpr VirtualPoint kFooterAt = {3760, 10400};
inline constexpr VirtualPoint kFooterBox = {12000, 3360};
}  // namespace rframes

// The common form of the three frames: the owner's state byte and the
// frame's own window.
class ReportFrame : public Sheet {
public:
    ~ReportFrame() override;
    uint8_t* state = nullptr;
    Window own;
};

class CareerNewsFrame : public ReportFrame {
public:
    static int32_t Continue(Sheet* sheet, UiElement* element);
};
class MissionOutcomeFrame : public ReportFrame {
public:
    static int32_t Continue(Sheet* sheet, UiElement* element);
    static int32_t End(Sheet* sheet, UiElement* element);
};
class MessageFrame : public ReportFrame {
public:
    static int32_t End(Sheet* sheet, UiElement* element);
};

Sheet* NewCareerNewsFrame(VirtualPoint position, Window* parent, uint8_t* state);
// Whether the outcome's continue starts the career again: the kept career
// is at its first mission, which only a new career flies again.
bool ContinueStartsCareerAgain();
Sheet* NewMissionOutcomeFrame(VirtualPoint position, Window* parent, uint8_t* state);
Sheet* NewMessageFrame(VirtualPoint position, Window* parent, uint8_t* state);

// The owner of a report frame: a sheet that shows one side frame at a time
// and a companion panel that slides in beside it. The frame's buttons write
// `state` and close the frame. 6 asks the per-frame companion step for the
// sheet's panel (a shown one slides out first and the fresh one follows
// when it has gone) and, when the frame closes with it, builds the frame
// again; what any other value leads to is the sheet's own.
class ReportSheet : public CompanionSheet {
public:
    // The per-frame companion step: the draw handler of the panel's area.
    static int32_t UpdateCompanion(Sheet* sheet, UiElement* area);
    // Shows a companion panel (the companion step calls it).
    bool ShowCompanion(Sheet* panel);
    // The sheet stands on the screen record's window with its first frame.
    void OpenFirstFrame();
    // The area the panel slides in, stepped every pass.
    void AddCompanionArea();

    uint8_t state = rframes::kOpenPanel;
    uint8_t lastState = rframes::kOpenPanel;   // the last value below 6 a frame closed with
    Sheet* openFrame = nullptr;

protected:
    ReportSheet(FrameFactory frame, SheetFactory panel);
    // The frame closed with `value`, not 6: true when the sheet has gone on
    // to another root.
    virtual bool FrameClosed(uint8_t value) = 0;

private:
    void OnChildClosed(Sheet* closed);
    void OpenFrame(Sheet* frame);

    FrameFactory frameFactory;
    SheetFactory panelFactory;
};

// The panels close with their owner.
class ReportPanel : public Sheet {
public:
    ReportPanel();
    void OnParentClosed(Sheet* closing);
};
class CareerNewsPanel : public ReportPanel {
public:
    static int32_t DrawNews(Sheet* sheet, UiElement* element);
};
class MissionOutcomePanel : public ReportPanel {
public:
    static int32_t DrawHeading(Sheet* sheet, UiElement* element);
    static int32_t DrawOutcome(Sheet* sheet, UiElement* element);
    static int32_t DrawFooter(Sheet* sheet, UiElement* element);
};
class MessagePanel : public ReportPanel {
public:
    static int32_t DrawMessage(Sheet* sheet, UiElement* element);
};

Sheet* NewCareerNewsPanel();
Sheet* NewMissionOutcomePanel();
Sheet* NewMessagePanel();

// The percentage the news texts show from the two mission tallies: the
// sum over the count, times 256 / 100; 100 before any sample. Taken in 64
// bits and held to 32.
int32_t NewsPercentage(int32_t count, int32_t sum);
