// The manual settings sheet: a driver's port, IRQ and DMA channels set by
// hand. It shows a control only for what the driver uses, starts each at
// the suggested value, tries the values (TEST) or installs the driver with
// them (OK), which finishes the choice.
#pragma once
#include <cstdint>

#include "install/choices.h"
#include "install/drvcat.h"
#include "install/sndcfg.h"
#include "ui/uitools.h"

// The key-to-character table in force while a port is typed: hex digits.
inline constexpr uint16_t kPortKeyTableFile = 0x7506;

class ManualSettingsSheet : public Sheet {
public:
    ManualSettingsSheet(DriverEntry* entry, int32_t* done);
    ~ManualSettingsSheet() override;
    static int32_t Apply(Sheet* sheet, UiElement* element);
    static int32_t Test(Sheet* sheet, UiElement* element);
    // The settings as the controls show them, over `io`.
    void ReadControls(IoSettings* io) const;
    // The value label a control shows its choice in.
    LookLabel* LabelOf(const ScrollList* control) const;
    // The port's editing, while the port has the focus; Escape stays the
    // sheet's cancel either way.
    void EditPort();
    void StopPortEdit();

    char portText[6] = {};
    LookLabel* portField = nullptr;
    LookLabel* irqLabel = nullptr;
    LookLabel* pairLabel = nullptr;
    LookLabel* dma8Label = nullptr;
    LookLabel* dma16Label = nullptr;
    int32_t* done;
    DriverEntry* entry;
    ScrollList irqList;
    ScrollList dmaList;
    ScrollList dma16List;

private:
    void AddPort();
    void AddIrq();
    void AddDma();
    LookLabel* AddControl(ScrollList& control, int16_t y, const ChoiceTable& table, int16_t start);
    void PutBackKeyChars();
    bool portKeys = false;  // the port's key-to-character table is in force
    CommandEntry escape{};  // the sheet's Escape: its cancel
};

Sheet* NewManualSettings(DriverEntry* entry, int32_t* done);
// The number a text holds in `radix`: blanks skipped, "-" turns the sign,
// any other character ends it (*end then points at it).
int32_t ParseNumber(const char* text, int32_t radix, const char** end);
// The first choice of the high-DMA-pairs control for suggested channels.
int16_t PairStart(int16_t dma8, int16_t dma16);
