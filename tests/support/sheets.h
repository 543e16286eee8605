// Test support for sheets: an open 640 x 480 screen on the demo data, the
// keyboard handler and a fresh sheet framework. A test scripts key events
// and pointer moves at virtual times, runs N frames of RunSheetFrame and
// then inspects the sheet tree, the elements, a log its handlers write, the
// texts the frames printed and the screen image's checksum.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "general/frametim.h"
#include "general/keyboard.h"
#include "support/printlog.h"
#include "support/screen.h"
#include "ui/forms.h"

namespace testsheets {

// A key table entry: scan code, modifier mask, kind, command.
struct KeyEntry {
    uint8_t scan, mask, kind, command;
};

inline constexpr platform::Nanos kFrameTime = 30'000'000;  // three timer ticks

class SheetTest : public testscreen::ScreenTest {
protected:
    void SetUp() override {
        testscreen::ScreenTest::SetUp();
        ASSERT_TRUE(screen->Initialise({640, 480, 8}));
        g_ScreenRecord = screen;
        InitKeyboardModule();
        InitFormsModule();
        g_FrameTimer.frameBase = 0;
        g_FrameTimer.tickCount = 0;
        log.clear();
        // The character table: row r holds 'a' + scan for scans 16-25
        // ("qwertyuiop" is not needed; any distinct characters do), offset
        // by the row so a modifier's row is visible.
        std::vector<uint16_t> chars(8 * 54, 0);
        for (int row = 0; row < 8; ++row)
            for (int scan = 0x10; scan <= 0x19; ++scan) chars[row * 54 + scan] = static_cast<uint16_t>('a' + scan - 0x10 + row * 0x20);
        std::vector<uint8_t> bytes;
        for (uint16_t c : chars) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
        KeyCharTable = MakeTable(bytes);
        DefaultKeyTable = MakeTable(KeyTableBytes(DefaultKeys()));
    }

    void TearDown() override {
        ClearTree();
        Drop(DefaultKeyTable);
        Drop(KeyCharTable);
        DoneFormsModule();
        DoneKeyboardModule();
        g_ScreenRecord = nullptr;
        testscreen::ScreenTest::TearDown();
    }

    // Deletes whatever sheets a test left, queued ones included.
    static void ClearTree() {
        Sheet* child = PendingChild;
        Sheet* closing = PendingClose;
        PendingChild = PendingParent = PendingClose = nullptr;
        delete child;
        if (closing != nullptr && !Sheet::InTree(closing, TopSheet)) delete closing;
        SheetPhase = 1;  // what the last sheets close goes at once
        while (TopSheet != nullptr) delete TopSheet;
        SheetPhase = 0;
        delete PendingChild;  // launched by a close handler on the way
        PendingChild = PendingParent = PendingClose = nullptr;
    }

    // The harness's default bindings: Enter press 1, Tab 5, shifted Tab 4,
    // Escape 3, the mouse buttons' device codes 100 (press 9, release 10).
    static std::vector<KeyEntry> DefaultKeys() {
        return {{0x1C, 1, 0, 1}, {0x0F, 0x40, 0, 4}, {0x0F, 1, 0, 5}, {0x01, 1, 0, 3},
                {100, 0xFF, 0, 9}, {100, 0xFF, 3, 10}, {0, 0, 5, 0}};
    }

    static std::vector<uint8_t> KeyTableBytes(const std::vector<KeyEntry>& entries) {
        std::vector<uint8_t> bytes;
        for (const KeyEntry& e : entries) bytes.insert(bytes.end(), {e.scan, e.mask, e.kind, e.command});
        return bytes;
    }

    // A FileBlock over bytes the test owns, as a loaded table would be.
    FileBlock* MakeTable(const std::vector<uint8_t>& bytes) {
        auto& store = tables.emplace_back(std::make_unique<Table>());
        store->bytes = bytes;
        store->entry.size = static_cast<uint32_t>(bytes.size());
        store->entry.data = store->bytes.data();
        auto* block = new FileBlock;
        block->entry = &store->entry;
        block->data = store->bytes.data();
        return block;
    }
    // A block made by MakeTable is never handed to the file cache.
    void Drop(FileBlock*& block) {
        for (auto& t : tables)
            if (block != nullptr && block->entry == &t->entry) {
                block->entry = nullptr;
                delete block;
                block = nullptr;
            }
    }
    void DropOwnTable(Sheet* sheet) { Drop(sheet->keyTable); }

    // A key event at a virtual time from now (modifiers 0: none).
    void KeyAt(platform::Nanos when, uint8_t code, uint8_t kind = kKeyPress, uint8_t modifiers = 0) {
        platform::TheMachine().AddTimer(platform::TheMachine().Now() + when, 0, [code, kind, modifiers] {
            uint8_t* ring = g_KeyboardHandler->Ring();
            uint8_t held = ring[KeyboardHandler::kRingModifiers];
            ring[KeyboardHandler::kRingModifiers] = modifiers;
            g_KeyboardHandler->PostEvent({code, 0, kind});
            ring[KeyboardHandler::kRingModifiers] = held;
        });
    }
    void Key(uint8_t code, uint8_t kind = kKeyPress, uint8_t modifiers = 0) { KeyAt(0, code, kind, modifiers); }

    void PointerAt(platform::Nanos when, int16_t x, int16_t y) {
        platform::TheMachine().AddTimer(platform::TheMachine().Now() + when, 0, [x, y] { MovePointer(x, y); });
    }
    static void MovePointer(int16_t x, int16_t y) {
        uint8_t* p = g_KeyboardHandler->PointerPosition();
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(x >> 8);
        p[2] = static_cast<uint8_t>(y);
        p[3] = static_cast<uint8_t>(y >> 8);
    }

    // Runs frames; before each the clock moves on by a frame's time, so
    // scripted events due by then are queued. Returns the last result.
    bool RunFrames(int n) {
        bool more = true;
        for (int i = 0; i < n; ++i) {
            platform::TheMachine().Advance(kFrameTime);
            g_FrameTimer.frameBase = g_FrameTimer.tickCount - 3;  // no timer here: do not wait
            more = RunSheetFrame(screen);
        }
        return more;
    }

    uint32_t ScreenChecksum() { return card.ScanOut().Checksum(); }

    // An element's rectangle in the screen's pixels (left, top, right,
    // bottom, the edges included).
    static std::array<int, 4> PixelsOf(Sheet* sheet, const UiElement* e) {
        VirtualPoint p{e->x, e->y};
        VirtualPoint at = p;
        Window* top = TopSheet->window;
        if (sheet->window != nullptr) top->ConvertPoint(at, p, *sheet->window);
        const int sx = top->scaleX > 0 ? top->scaleX : 40, sy = top->scaleY > 0 ? top->scaleY : 40;
        return {at.x / sx, at.y / sy, (at.x + e->w) / sx, (at.y + e->h) / sy};
    }
    // What the screen shows there, as a hash of its pixels.
    uint64_t PictureOf(Sheet* sheet, const UiElement* e) {
        const std::array<int, 4> r = PixelsOf(sheet, e);
        const platform::Image& image = card.ScanOut();
        uint64_t hash = 1469598103934665603ull;
        for (int y = std::max(r[1], 0); y <= std::min(r[3], image.height - 1); ++y)
            for (int x = std::max(r[0], 0); x <= std::min(r[2], image.width - 1); ++x)
                hash = (hash ^ image.Rgb(x, y)) * 1099511628211ull;
        return hash;
    }

    testprint::PrintLog printed;  // every text printed while the test runs

    // The sheets of a ring, from its start.
    static std::vector<Sheet*> Ring(Sheet* start) {
        std::vector<Sheet*> out;
        if (start == nullptr) return out;
        Sheet* s = start;
        do {
            out.push_back(s);
            s = s->nextSibling;
        } while (s != start && out.size() < 100);
        return out;
    }

    struct Table {
        std::vector<uint8_t> bytes;
        FileCacheEntry entry;
    };
    std::vector<std::unique_ptr<Table>> tables;

public:
    static inline std::vector<std::string> log;  // what the test sheets' handlers did
};

// A sheet that writes its life into the log.
class LogSheet : public Sheet {
public:
    explicit LogSheet(std::string name) : name(name) {
        Names()[this] = name;
        OnChildClosed = static_cast<SheetRoutine>(&LogSheet::ChildClosed);
        OnParentClosed = static_cast<SheetRoutine>(&LogSheet::ParentClosed);
        OnSiblingClosed = static_cast<SheetRoutine>(&LogSheet::SiblingClosed);
    }
    ~LogSheet() override { SheetTest::log.push_back("delete " + name); }
    // The closing sheet is past its own destructor: it is known by address.
    void ChildClosed(Sheet* s) { SheetTest::log.push_back(name + " child " + Names()[s]); }
    void ParentClosed(Sheet* s) { SheetTest::log.push_back(name + " parent " + Names()[s]); }
    void SiblingClosed(Sheet* s) { SheetTest::log.push_back(name + " sibling " + Names()[s]); }
    static std::map<const Sheet*, std::string>& Names() {
        static std::map<const Sheet*, std::string> names;
        return names;
    }
    std::string name;
};

}  // namespace testsheets
