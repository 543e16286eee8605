// Choosing a driver of one kind: the driver list, the settings sheet that
// asks how the I/O settings are to be found, and the confirm sheet. A
// finished choice becomes the current choice of its kind through the
// current-choice slot and sets the list's done flag, which closes the chain
// back to the root sheet.
#pragma once
#include <cstddef>
#include <cstdint>

#include "install/drvcat.h"
#include "install/sndcfg.h"
#include "ui/uitools.h"

inline constexpr int kMostListRows = 200;

class DriverListSheet : public Sheet {
public:
    DriverListSheet(uint32_t kind, int16_t selected, int16_t first);
    ~DriverListSheet() override;
    void ChildClosed(Sheet* closing);
    static int32_t ShowRowText(Sheet* sheet, UiElement* row);
    static int32_t PickRow(Sheet* sheet, UiElement* row);
    void ShowDescription(int16_t row);

    ScrollList list;
    int32_t kind = 0;
    LookLabel* description = nullptr;
    // The focused row's special text as the printer reads it: each line
    // feed a line break, each backslash doubled.
    char shown[2 * kSpecialBytes] = {};
    int32_t done = 0;
    DriverEntry* entries[kMostListRows] = {};
};

class DriverSettingsSheet : public Sheet {
public:
    DriverSettingsSheet(uint32_t kind, DriverEntry* entry, int32_t* done);
    void ChildClosed(Sheet* closing);
    static int32_t UseDetected(Sheet* sheet, UiElement* element);
    static int32_t OpenManual(Sheet* sheet, UiElement* element);

    int32_t* done;
    DriverEntry* entry;
    int32_t kind;
};

class DriverConfirmSheet : public Sheet {
public:
    explicit DriverConfirmSheet(DriverEntry* entry);
    static int32_t Test(Sheet* sheet, UiElement* element);
    DriverEntry* entry;
};

// The current choice of the kind whose list opened last.
extern DriverIniState* g_CurrentChoice;
// The driver of each kind installed while a choice is tried (null: none).
extern AilDigDriver* g_InstalledDigital;
extern AilMdiDriver* g_InstalledMusic;

Sheet* NewDriverList(uint32_t kind, int16_t selected, int16_t first);
// A special text (sentences ended by line feeds) as the printer takes it,
// written into `out` of `size` bytes; returns `out`.
char* PrintableSpecial(const char* special, char* out, std::size_t size);
Sheet* NewDriverConfirm(DriverEntry* entry);
Sheet* ChooseDriver(uint32_t kind, DriverEntry* entry, int32_t* done);
// Fills the list's entries (at most 200); the row count. *selected comes
// back as the current choice's row, else the first row a user may be
// offered first, else 0 (or -1 when there is no row).
int16_t BuildChoiceList(DriverListSheet* sheet, uint32_t kind, int16_t* selected);
// Installs the entry's driver with a hardware search and at once takes it
// out again; true (the entry the current choice, its chosen settings those
// it installed with) when the kit took it.
bool TryDetected(uint32_t kind, DriverEntry* entry);
bool IsDigital(const DriverEntry* entry);
// Installs the entry's driver with `io` (null: the kit searches) as the
// installed driver of its kind; false when the kit refuses it.
bool InstallChoice(const DriverEntry* entry, const IoSettings* io);
void UninstallChoice(const DriverEntry* entry);
