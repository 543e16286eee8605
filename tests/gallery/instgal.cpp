// instgallery: every screen of the install program, headless, in its main
// states, as PNGs in the gallery's folder with its contact sheet and the
// index; the text printer's legibility checks judge every text drawn and
// the focus walk every stop's focus mark, and the run fails on any that
// fails but the known ones.
//
//   instgallery [folder]        (default: gallery)
//
// The program starts from a copy of the demo disc in D:\BRV with an empty
// hard disk as C:, as a player installs the game: the install sheet, the
// destination sheet, the question, the copy (halfway, and a file that
// cannot be read), then the sound configuration of the installed game with
// its lists, its driver sheets and messages, and the final sheet.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/fileman.h"
#include "general/getset.h"
#include "general/main.h"
#include "general/modules.h"
#include "hardware/miles.h"
#include "install/destsht.h"
#include "install/drvcat.h"
#include "install/drvlist.h"
#include "install/finalsht.h"
#include "install/firstsht.h"
#include "install/instsht.h"
#include "install/sndcfg.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "ui/forms.h"
#include "gallery/shots.h"

namespace {

namespace fs = std::filesystem;
using gallery::Gallery;

constexpr uint32_t kMemoryMB = 64;
constexpr uint64_t kDiskBytes = 1ull << 31;
constexpr uint64_t kFreeBytes = 500ull << 20;

// The install sheet's destination path: a press opens the destination
// sheet, a release asks the question.
constexpr int16_t kPathX = 12800, kPathY = 8960;


constexpr uint16_t kTab = 0x0F;

// Every stop of the screen with the input, a picture each, Tab after Tab
// from where the focus stands, as a player walks the screen by the keys.
void Stops(Gallery& g, const std::string& name, const std::string& what) {
    Sheet* s = FocusSheet;
    if (s == nullptr) return;
    int n = 0;
    for (UiElement* e = s->focusList; e != nullptr; e = e->secondLink)
        n += e->w > 0 && e->h > 0 && !(e->flags & forms::kPointerOnly);
    for (int i = 1; i <= n; ++i) {
        g.Shot(name + "-stop-" + std::to_string(i), what + ", stop " + std::to_string(i) + " of " + std::to_string(n));
        g.Keys({kTab}, 2);
    }
}

// The sheet with the input: the deepest first child.
Sheet* Top() {
    Sheet* s = TopSheet;
    while (s != nullptr && s->firstChild != nullptr) s = s->firstChild;
    return s;
}

template <class T>
T* TopAs() {
    return dynamic_cast<T*>(Top());
}

void InstallScreens(Gallery& g, const fs::path& disc) {
    auto* s = dynamic_cast<InstallSheet*>(TopSheet);
    if (s == nullptr) return;
    g.Shot("install", "the install sheet: destination, size, room");
    Stops(g, "install", "the install sheet by the keys");
    g.FocusNth(1);
    g.Shot("install-focus", "the install sheet, the size focused");
    g.Press(kPathX, kPathY);
    g.Shot("destination", "the destination sheet: the hard disks and the folder");
    Stops(g, "destination", "the destination sheet by the keys");
    if (auto* d = TopAs<DestinationSheet>()) {
        DestinationSheet::CancelDestination(d, nullptr);
        g.Frames(3);
    }
    InstallSheet::AskQuestion(s, Gallery::At(s, kPathX, kPathY));
    g.Frames(3);
    g.Shot("install-question", "the install sheet's question");
    if (Top() != s) {
        Top()->Close(7);
        g.Frames(3);
    }
    // A destination inside the disc's folder: the status line says so.
    char kept[InstallState::kPathBytes];
    std::strcpy(kept, s->path);
    std::strcpy(s->path, "D:\\BRV\\GAME");
    InstallSheet::StartInstall(s, nullptr);
    g.Frames(3);
    g.Shot("install-inside-source", "the install sheet: a destination inside the disc's folder");
    std::strcpy(s->path, kept);
    s->TakeDestination();
    s->Recompute(kRoom);
    g.Frames(2);

    InstallSheet::StartInstall(s, nullptr);
    g.Frames(1 + static_cast<int>(s->state.FileCount()) / 2);
    g.Shot("copy-halfway", "the copy, halfway", gallery::Walk::None);   // the copy runs on each frame
    // A file of the disc that cannot be read: named, and tried again.
    const uint32_t next = s->state.FileCount() / 2 + 2;
    const char* name = s->state.File(next);
    fs::path hidden;
    if (name != nullptr) {
        std::string host = name;
        for (char& c : host)
            if (c == '\\') c = '/';
        for (const auto& e : fs::recursive_directory_iterator(disc / "BRV")) {
            std::string rel = fs::relative(e.path(), disc / "BRV").string();
            if (strcasecmp(rel.c_str(), host.c_str()) == 0) hidden = e.path();
        }
    }
    if (!hidden.empty()) {
        fs::rename(hidden, hidden.string() + ".gone");
        g.Frames(6);
        g.Shot("copy-failure", "the copy: a file that cannot be read from the disc", gallery::Walk::None);
        fs::rename(hidden.string() + ".gone", hidden);
    }
    for (int i = 0; i < 100000 && dynamic_cast<InstallSheet*>(TopSheet) != nullptr; ++i) g.Frames(1);
    g.Frames(3);
}

void SoundScreens(Gallery& g) {
    auto* root = dynamic_cast<SoundConfigSheet*>(TopSheet);
    if (root == nullptr) return;
    g.Shot("sound-config", "the sound configuration of the installed game");
    Stops(g, "sound-config", "the sound configuration by the keys");
    g.FocusNth(1);
    g.Shot("sound-config-focus", "the sound configuration, the second row focused");
    for (int kind = 0; kind < 2; ++kind) {
        if (kind == 0) SoundConfigSheet::OpenDigitalList(root, nullptr);
        else SoundConfigSheet::OpenMusicList(root, nullptr);
        g.Frames(3);
        g.Shot(kind == 0 ? "digital-list" : "music-list",
               kind == 0 ? "the list of digital drivers" : "the list of music drivers");
        auto* list = TopAs<DriverListSheet>();
        if (list == nullptr) continue;
        Stops(g, kind == 0 ? "digital-list" : "music-list", "the driver list by the keys");
        g.FocusNth(1);
        g.Shot(kind == 0 ? "digital-list-focus" : "music-list-focus", "the driver list, the second row focused");
        if (kind == 0) {
            // A driver whose settings are found or typed.
            for (DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next)
                if (e->driver != nullptr && (e->driver->kind & kDigitalKind) != 0 && (e->flags & kNoSettings) == 0) {
                    list->ChildSheet(ChooseDriver(kDigitalKind, e, &list->done));
                    break;
                }
            g.Frames(3);
            g.Shot("driver-settings", "the driver's settings: found by a search or typed");
            Stops(g, "driver-settings", "the driver's settings by the keys");
            if (auto* settings = TopAs<DriverSettingsSheet>()) {
                DriverSettingsSheet::OpenManual(settings, nullptr);
                g.Frames(3);
                g.Shot("manual-settings", "the manual settings sheet");
                Stops(g, "manual-settings", "the manual settings sheet by the keys");
            }
        } else {
            for (DriverEntry* e = g_DriverModel.entries; e != nullptr; e = e->next)
                if (e->driver != nullptr && (e->driver->kind & kMusicKind) != 0) {
                    e->flags |= kNoSettings;
                    list->ChildSheet(ChooseDriver(kMusicKind, e, &list->done));
                    break;
                }
            g.Frames(3);
            g.Shot("driver-confirm", "the confirm sheet of a music driver");
            Stops(g, "driver-confirm", "the confirm sheet by the keys");
        }
        Gallery::ClearTree();
        PendingRootFactory = NewSoundConfig;
        g.Frames(3);
        root = dynamic_cast<SoundConfigSheet*>(TopSheet);
        if (root == nullptr) return;
    }
    for (int32_t type = kNoDriverFiles; type <= kNotSaved; ++type) {
        TopSheet->ChildSheet(NewSoundMessage(type));
        g.Frames(3);
        g.Shot("sound-message-" + std::to_string(type), "the sound configuration's message " + std::to_string(type));
        Gallery::ClearTree();
        PendingRootFactory = NewSoundConfig;
        g.Frames(3);
    }
    if (auto* r = dynamic_cast<SoundConfigSheet*>(TopSheet)) SoundConfigSheet::LeaveWithoutSaving(r, nullptr);
    g.Frames(4);
    g.Shot("final", "the final sheet");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "gallery";
    const fs::path root = fs::temp_directory_path() / ("brvinstgallery-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "C");
    // The disc: hard links to the build's where the file system allows (a
    // disc is read-only to the program), else a copy.
    std::error_code linked;
    fs::copy(BRV_BINARY_DIR "/demo/cd", root / "D", fs::copy_options::recursive | fs::copy_options::create_hard_links,
             linked);
    if (linked) {
        fs::remove_all(root / "D");
        fs::copy(BRV_BINARY_DIR "/demo/cd", root / "D", fs::copy_options::recursive);
    }

    platform::MachineSettings s;
    s.drives[2] = (root / "C").string();
    s.drives[3] = (root / "D").string();
    s.cdLetter = 'D';
    s.startDrive = 3;
    s.startDirectory = "BRV";
    s.memoryMB = kMemoryMB;
    platform::SetHeapLimit(static_cast<std::size_t>(kMemoryMB) << 20);
    platform::TheMachine().Reset(s, platform::ClockKind::Virtual);
    platform::TheMachine().Dos().SetDriveSpace(2, kDiskBytes, kFreeBytes);   // not the host's
    StartModules(InstallModules());
    g_SoundManager.refusedDriverFatal = false;

    char name[] = "install";
    char* args[] = {name, nullptr};
    GetSet::ReadCommandLine(g_GetSet, 1, args);
    GetSet::StartUp(g_GetSet);
    LoadStartupFonts();
    StartInputDevices();

    int status = 0;
    {
        Gallery g(folder, "install");
        PendingRootFactory = ChooseFirstSheet;
        g.Frames(3);
        InstallScreens(g, root / "D");
        SoundScreens(g);
        Gallery::ClearTree();
        status = g.Finish();
    }
    GetSet::ShutDown(g_GetSet);
    fs::remove_all(root);
    return status;
}
