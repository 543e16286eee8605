// The screen gallery's pictures: a program's screens, run headless on the
// machine as the program runs them, are shown in their main states and each
// picture is written as a PNG into one folder, with the texts the printer
// drew for it judged by the legibility checks. At the end the program's
// pictures go into a contact sheet (contact-<program>.png), their list into
// <program>.list, and index.html is written over every list in the folder.
// After each picture the focus walk (focus.h) goes round the screen's stops
// by the keys, judging every stop's focus mark and every text drawn on the
// way. A picture with a failing text or mark names the picture and the
// fault on standard error, and the program ends with status 1, unless the
// fault is one of the known ones (known.h), which the index marks known.
#pragma once
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "general/frametim.h"
#include "general/keyboard.h"
#include "general/main.h"
#include "graphics/wrapper.h"
#include "platform/display.h"
#include "platform/kbdctrl.h"
#include "platform/machine.h"
#include "platform/vidcard.h"
#include "ui/forms.h"
#include "ui/uitools.h"
#include "gallery/focus.h"
#include "gallery/known.h"
#include "gallery/legible.h"

namespace gallery {

namespace fs = std::filesystem;

inline constexpr int kThumbShrink = 4;   // a 640 x 480 picture is 160 x 120 on the contact sheet
inline constexpr int kSheetColumns = 6;
inline constexpr int kThumbGap = 4;
inline constexpr platform::Nanos kKeyHold = 50'000'000;
inline constexpr uint16_t kTabKey = 0x0F;
inline constexpr int kStepFrames = 3;    // frames after each key of the walk
inline constexpr int kMostStops = 80;    // a walk that does not come round by then never does

// Whether a picture's screen is walked by the keys after it is taken: not
// where a key leaves the screen (a video or a page that any key turns) or
// where the screen runs on by itself meanwhile (the flight, the copy).
enum class Walk { Keys, None };
class Gallery {
public:
    Gallery(const std::string& folder, const std::string& program) : folder(folder), program(program) {
        fs::create_directories(folder);
    }

    // Frames of the main loop as the program runs it; false when the tree
    // is empty after them.
    bool Frames(int n) {
        bool more = true;
        for (int i = 0; i < n; ++i) {
            more = RunSheetFrame(g_ScreenRecord);
            watch.NextFrame();
        }
        return more;
    }

    // A key pressed now and let go a little later (a set-1 make code, 0xE0..
    // for the extended keys).
    static void Key(uint16_t key) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const platform::Nanos now = platform::TheMachine().Now();
        k.KeyAt(now, key, true);
        k.KeyAt(now + kKeyHold, key, false);
    }

    // The focus sheet's focusable element at (x, y); the run stops when
    // there is none, so that a case cannot quietly show something else.
    static UiElement* At(Sheet* sheet, int16_t x, int16_t y) {
        for (UiElement* e = sheet != nullptr ? sheet->focusList : nullptr; e != nullptr; e = e->secondLink)
            if (e->x == x && e->y == y) return e;
        std::fprintf(stderr, "gallery: no element at %d, %d\n", x, y);
        std::exit(2);
    }
    // Keys pressed one after the other, some frames after each.
    void Keys(std::initializer_list<uint16_t> keys, int frames) {
        for (uint16_t key : keys) {
            Key(key);
            Frames(frames);
        }
    }
    // A key pressed while a modifier (Alt 0x38, a shift, Ctrl) is held.
    static void Chord(uint16_t modifier, uint16_t key) {
        platform::KeyboardController& k = platform::TheKeyboardController();
        const platform::Nanos now = platform::TheMachine().Now();
        k.KeyAt(now, modifier, true);
        k.KeyAt(now + kKeyHold / 4, key, true);
        k.KeyAt(now + kKeyHold / 2, key, false);
        k.KeyAt(now + kKeyHold, modifier, false);
    }

    // The focus sheet's n-th focusable element in the order they were added
    // (the focus list holds the newest first); the run stops when there is
    // none.
    static UiElement* Nth(Sheet* sheet, int n) {
        std::vector<UiElement*> added;
        for (UiElement* e = sheet != nullptr ? sheet->focusList : nullptr; e != nullptr; e = e->secondLink)
            added.insert(added.begin(), e);
        if (n < 0 || n >= static_cast<int>(added.size())) {
            std::fprintf(stderr, "gallery: no focusable element %d\n", n);
            std::exit(2);
        }
        return added[static_cast<size_t>(n)];
    }
    void FocusNth(int n, int frames = 2) {
        Sheet* s = FocusSheet;
        s->FocusElement(Nth(s, n));
        PointerToFocus = true;
        Frames(frames);
    }
    // The focus sheet's focusable element at height y, pressed.
    void PressAtY(int16_t y, int frames = 3) {
        Sheet* s = FocusSheet;
        for (UiElement* e = s != nullptr ? s->focusList : nullptr; e != nullptr; e = e->secondLink)
            if (e->y == y) {
                s->FocusElement(e);
                CommandPress(s, 0);
                Frames(frames);
                return;
            }
        std::fprintf(stderr, "gallery: no element at height %d\n", y);
        std::exit(2);
    }
    // The focus moved to the element at (x, y) of the focus sheet.
    void Focus(int16_t x, int16_t y, int frames = 2) {
        Sheet* s = FocusSheet;
        s->FocusElement(At(s, x, y));
        PointerToFocus = true;
        Frames(frames);
    }
    // The element at (x, y) of the focus sheet focused and pressed, as Enter
    // presses it.
    void Press(int16_t x, int16_t y, int frames = 3) {
        Sheet* s = FocusSheet;
        s->FocusElement(At(s, x, y));
        CommandPress(s, 0);
        Frames(frames);
    }

    // Deletes the whole sheet tree, queued sheets included, so that the
    // next case starts on an empty screen.
    static void ClearTree() {
        Sheet* child = PendingChild;
        Sheet* closing = PendingClose;
        PendingChild = PendingParent = PendingClose = nullptr;
        delete child;
        if (closing != nullptr && !Sheet::InTree(closing, TopSheet)) delete closing;
        SheetPhase = 1;
        while (TopSheet != nullptr) delete TopSheet;
        SheetPhase = 0;
        delete PendingChild;
        PendingChild = PendingParent = PendingClose = nullptr;
        FocusSheet = nullptr;
        PendingRootFactory = nullptr;
    }

    // A new root from its factory, shown for some frames.
    void Root(SheetFactory factory, int frames = 3) {
        ClearTree();
        PendingRootFactory = factory;
        Frames(frames);
    }

    // The picture shown now, as <program>-<name>.png, with its caption;
    // then, unless told otherwise, the focus walk round its stops.
    void Shot(const std::string& name, const std::string& caption, Walk walk = Walk::Keys) {
        const platform::Image& image = platform::TheVideoCard().ScanOut();
        const std::string file = program + "-" + name + ".png";
        platform::WritePng(image, (fs::path(folder) / file).string());
        platform::Image thumb = Thumb(image);
        std::vector<std::string> failed = watch.Judge(Palette().data());
        if (!sameAs.empty()) CompareWith(image, sameAs + "-" + name + ".png", failed);
        if (walk == Walk::Keys) WalkKeys(failed);
        // Known faults go into the index only.
        for (std::string& f : failed) {
            if (known.Matches(file, f)) {
                f = "known: " + f;
                continue;
            }
            ++failures;
            std::fprintf(stderr, "%s: %s\n", file.c_str(), f.c_str());
        }
        shots.push_back({file, caption, failed, std::move(thumb)});
    }

    // Writes the contact sheet, the list and the index; the exit status.
    int Finish() {
        for (const std::string& line : known.Unmatched(program))
            std::fprintf(stderr, "gallery: a known fault no longer found (remove it from tests/gallery/known.h): %s\n",
                         line.c_str());
        WriteContactSheet();
        std::ofstream list(fs::path(folder) / (program + ".list"), std::ios::trunc);
        for (const Entry& e : shots) {
            list << e.file << "\t" << e.caption << "\t";
            for (const std::string& f : e.failed) list << Escape(f) << "<br>";
            list << "\n";
        }
        list.close();
        WriteIndex();
        std::printf("gallery: %zu pictures of %s in %s, %d faults (texts, focus marks), %d known\n", shots.size(),
                    program.c_str(), folder.c_str(), failures, known.matched);
        return failures == 0 ? 0 : 1;
    }

    LegibilityWatch watch;
    // When set, the program whose pictures of the same names each picture
    // must equal (the same screens at another display width).
    std::string sameAs;

private:
    // A picture against the one of the same screen in the folder, pixel for
    // pixel: a label placed for another screen than its picture's stands
    // off its plate, and the picture differs.
    void CompareWith(const platform::Image& image, const std::string& file, std::vector<std::string>& failed) const {
        platform::Image other;
        if (!platform::ReadPng((fs::path(folder) / file).string(), &other)) {
            failed.push_back("no picture " + file + " to compare with");
            return;
        }
        if (other.width != image.width || other.height != image.height) {
            failed.push_back("drawn " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                             ", not " + std::to_string(other.width) + " x " + std::to_string(other.height) +
                             " as in " + file + ": the labels do not stand where they stand on its plates");
            return;
        }
        int differ = 0, left = image.width, top = image.height, right = -1, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.Rgb(x, y) != other.Rgb(x, y)) {
                    ++differ;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        if (differ == 0) return;
        char text[200];
        std::snprintf(text, sizeof text, "%d pixels differ from %s, within (%d, %d) to (%d, %d): a label off its plate",
                      differ, file.c_str(), left, top, right, bottom);
        failed.push_back(text);
    }

    // The palette shown, 8 bits a component, as the card's DAC shows it.
    static std::array<uint8_t, 768> Palette() {
        std::array<uint8_t, 768> palette{};
        for (int i = 0; i < 768; ++i) {
            const uint8_t v = g_ScreenRecord->Palette != nullptr ? g_ScreenRecord->Palette[i] >> 2 : 0;
            palette[static_cast<size_t>(i)] = static_cast<uint8_t>((v << 2) | (v >> 4));
        }
        return palette;
    }

    // The texts drawn since the last judgement, with the stop in focus.
    void JudgeTexts(const Stop& at, std::vector<std::string>& failed) {
        for (const std::string& f : watch.Judge(Palette().data())) failed.push_back("focus on " + PlaceOf(at) + ": " + f);
    }

    // Every text the stop shows, each clear of the mark.
    void JudgeLetters(const Stop& at, const platform::Image& before, const platform::Image& after,
                      std::vector<std::string>& failed) {
        const PixelRect r = PixelsOfStop(at);
        const PixelRect around{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        for (const LegibilityWatch::Cell& c : watch.LettersInside(around, after))
            if (MarkTouchesLetters(before, after, c.cell, c.ink)) {
                failed.push_back("focus on " + PlaceOf(at) + ": the focus mark runs along the letters of \"" + c.text +
                                 "\" at " + std::to_string(c.cell.left) + ", " + std::to_string(c.cell.top));
                return;
            }
    }

    void JudgeMark(const Stop& at, const Mark& m, std::vector<std::string>& failed) {
        if (m.Seen()) return;
        char text[256];
        std::snprintf(text, sizeof text,
                      "the focus mark is not seen: %d of %d pixels change by a contrast of %.1f or more, %d of them "
                      "stand out from the pixels beside them, %d needed (the largest change %.2f, the best edge %.2f)",
                      m.strong, m.changed, kLeastMarkContrast, m.standing, m.needed, m.best, m.beside);
        failed.push_back("focus on " + PlaceOf(at) + ": " + text);
    }

    // A lone stop: its focus taken off and given back by its own handlers.
    void WalkAlone(const Stop& s, std::vector<std::string>& failed) {
        s.element->Unfocus(s.sheet, s.element);
        PointerToFocus = true;
        Frames(kStepFrames);
        const platform::Image unfocused = platform::TheVideoCard().ScanOut();
        JudgeTexts(s, failed);
        s.element->Focus(s.sheet, s.element);
        PointerToFocus = true;
        Frames(kStepFrames);
        JudgeTexts(s, failed);
        const platform::Image& focused = platform::TheVideoCard().ScanOut();
        const Mark m = MeasureMark(unfocused, focused, PixelsOfStop(s));
        // A frame drawn from corner to corner of the element's rectangle
        // takes its right and bottom edges' pixels too; a focus ring, two
        // lines of one colour, may stand a pixel inside the element's edge.
        const PixelRect r = PixelsOfStop(s);
        const PixelRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (!m.Seen() && (FramedForGood(focused, r) || FramedForGood(focused, {r.left, r.top, r.right + 1, r.bottom + 1}) ||
                          FramedForGood(focused, in, 2) || RingedForGood(focused, r) || RingedForGood(focused, in)))
            return;
        JudgeMark(s, m, failed);
    }

    // The pointer where the walk found it, whichever way the walk ends: the
    // keys move it onto each stop, and where it rests the hover focus of
    // the screens that follow would find something else.
    struct PointerKept {
        PointerKept() {
            if (g_KeyboardHandler != nullptr) std::memcpy(bytes, g_KeyboardHandler->PointerPosition(), sizeof bytes);
        }
        ~PointerKept() {
            if (g_KeyboardHandler != nullptr) std::memcpy(g_KeyboardHandler->PointerPosition(), bytes, sizeof bytes);
        }
        PointerKept(const PointerKept&) = delete;
        PointerKept& operator=(const PointerKept&) = delete;
        uint8_t bytes[4] = {};
    };

    // The focus back where the walk found it (on an element the keys do
    // not reach, the walk leaves it elsewhere).
    void RestoreFocus(const Stop& start) {
        const Stop now = FocusNow();
        if (now == start || start.sheet == nullptr) return;
        if (now.sheet == start.sheet) {
            start.sheet->FocusElement(start.element);
        } else {
            start.sheet->current = start.element;
            FocusSheet = start.sheet;
            start.element->Focus(start.sheet, start.element);
            if (now.sheet != nullptr && now.element != nullptr) now.element->Unfocus(now.sheet, now.element);
        }
        PointerToFocus = true;
        Frames(kStepFrames);
    }

    // Tab round the screen's stops from the focus where it stands: each
    // stop's mark judged against the picture before it took the focus, the
    // texts drawn on the way judged; the walk ends where it began (or, from
    // an element the keys do not reach, at the first stop again).
    void WalkKeys(std::vector<std::string>& failed) {
        const Stop start = FocusNow();
        if (start.element == nullptr) return;
        const PointerKept pointer;
        platform::Image before = platform::TheVideoCard().ScanOut();
        Stop at = start;
        std::vector<Stop> seen;
        for (int k = 0; k < kMostStops; ++k) {
            Key(kTabKey);
            Frames(kStepFrames);
            const Stop now = FocusNow();
            if (now.element == nullptr) {
                failed.push_back("Tab leaves no element in focus");
                return;
            }
            if (now == at) {
                if (k == 0 && KeysReach(now.sheet, now.element)) WalkAlone(now, failed);
                else if (k > 0) failed.push_back("Tab stays on " + PlaceOf(now));
                JudgeTexts(now, failed);
                return;
            }
            const platform::Image after = platform::TheVideoCard().ScanOut();
            JudgeLetters(now, before, after, failed);
            JudgeTexts(now, failed);
            const Mark mark = MeasureMark(before, after, PixelsOfStop(now));
            // From an element the keys do not reach (a cover for the
            // pointer that hands its keys to a stop, which shows the focus
            // already) the first stop may show no change: it is judged as
            // a lone stop, by its own handlers.
            if (k == 0 && !mark.Seen() && !KeysReach(start.sheet, start.element)) WalkAlone(now, failed);
            else JudgeMark(now, mark, failed);
            if (now == start || (!seen.empty() && now == seen.front())) {
                RestoreFocus(start);
                watch.Judge(Palette().data());   // the start's texts again, as the picture judged them
                return;
            }
            if (std::find(seen.begin(), seen.end(), now) != seen.end()) {
                failed.push_back("Tab passes " + PlaceOf(now) + " twice before it comes round");
                RestoreFocus(start);
                return;
            }
            seen.push_back(now);
            before = after;
            at = now;
        }
        failed.push_back("Tab does not come round in " + std::to_string(kMostStops) + " steps");
        RestoreFocus(start);
    }

    KnownFaults known;

    struct Entry {
        std::string file, caption;
        std::vector<std::string> failed;
        platform::Image thumb;
    };

    static platform::Image Thumb(const platform::Image& image) {
        platform::Image t;
        t.Resize(image.width / kThumbShrink, image.height / kThumbShrink);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < kThumbShrink; ++dy)
                        for (int dx = 0; dx < kThumbShrink; ++dx)
                            sum += image.At(x * kThumbShrink + dx, y * kThumbShrink + dy)[c];
                    t.At(x, y)[c] = static_cast<uint8_t>(sum / (kThumbShrink * kThumbShrink));
                }
        return t;
    }

    void WriteContactSheet() {
        if (shots.empty()) return;
        int cellW = 0, cellH = 0;
        for (const Entry& e : shots) {
            cellW = std::max(cellW, e.thumb.width);
            cellH = std::max(cellH, e.thumb.height);
        }
        const int columns = std::min<int>(kSheetColumns, static_cast<int>(shots.size()));
        const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
        platform::Image sheet;
        sheet.Resize(columns * (cellW + kThumbGap) + kThumbGap, rows * (cellH + kThumbGap) + kThumbGap);
        for (size_t i = 0; i < shots.size(); ++i) {
            const platform::Image& t = shots[i].thumb;
            const int left = kThumbGap + static_cast<int>(i % columns) * (cellW + kThumbGap);
            const int top = kThumbGap + static_cast<int>(i / columns) * (cellH + kThumbGap);
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x)
                    for (int c = 0; c < 3; ++c) sheet.At(left + x, top + y)[c] = t.At(x, y)[c];
        }
        platform::WritePng(sheet, (fs::path(folder) / ("contact-" + program + ".png")).string());
    }

    static std::string Escape(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '&') out += "&amp;";
            else out += c;
        }
        return out;
    }

    // index.html over every program's list in the folder.
    void WriteIndex() {
        std::vector<fs::path> lists;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".list") lists.push_back(e.path());
        std::sort(lists.begin(), lists.end());
        std::ofstream out(fs::path(folder) / "index.html", std::ios::trunc);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Screen gallery</title>\n"
               "<style>body{font-family:sans-serif;background:#222;color:#eee}"
               "figure{display:inline-block;margin:8px;vertical-align:top;width:330px}"
               "img{width:320px;image-rendering:pixelated;border:1px solid #666}"
               "figcaption{font-size:13px}.fail{color:#f88}</style></head><body>\n"
               "<h1>Screen gallery</h1>\n";
        for (const fs::path& list : lists) {
            const std::string name = list.stem().string();
            out << "<h2>" << Escape(name) << "</h2>\n<p><a href=\"contact-" << name << ".png\">contact sheet</a></p>\n";
            std::ifstream in(list);
            std::string line;
            while (std::getline(in, line)) {
                const size_t a = line.find('\t'), b = line.find('\t', a + 1);
                if (a == std::string::npos || b == std::string::npos) continue;
                const std::string file = line.substr(0, a), caption = line.substr(a + 1, b - a - 1);
                const std::string failed = line.substr(b + 1);
                out << "<figure><a href=\"" << file << "\"><img src=\"" << file << "\" alt=\"" << Escape(caption)
                    << "\"></a><figcaption>" << Escape(file) << "<br>" << Escape(caption);
                if (!failed.empty()) out << "<br><span class=\"fail\">" << failed << "</span>";
                out << "</figcaption></figure>\n";
            }
        }
        out << "</body></html>\n";
    }

    std::string folder;
    std::string program;
    std::vector<Entry> shots;
    int failures = 0;
};

}  // namespace gallery
