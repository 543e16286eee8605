// The sdl backend's window: the card's image scaled to fit at 4:3 (a screen
// of any resolution filled the monitor's 4:3 tube), nearest-neighbour, with
// bars where the window is of another shape. The window opens with the
// first graphics image, so a program that never sets a mode shows none, and
// takes the size of each new mode as a monitor would (800 x 600 shows in an
// 800 x 600 window, not squeezed into the last one), unless the player has
// maximised it. Each mode's window stands centred on the screen it is shown
// on, scaled down to fit a screen smaller than it.
#include "platform/hostview.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/display.h"
#include "platform/hostinp.h"
#include "platform/hostsdl.h"
#include "platform/machine.h"
#include "platform/vidcard.h"
#include "platform/winclose.h"

namespace platform {
namespace {

constexpr int kScreenOutFailed = 1;

constexpr char kTitle[] = "brv";
constexpr int kSmallestHeight = 480;   // a window at least this high unless scaled
constexpr uint32_t kInsistTicks = 1000;   // milliseconds a mode's window size is asked again

// The largest 4:3 rectangle in an area `w` by `h`, centred.
HostBox FourByThree(int w, int h) {
    HostBox box;
    box.width = std::min(w, h * 4 / 3);
    box.height = box.width * 3 / 4;
    box.x = (w - box.width) / 2;
    box.y = (h - box.height) / 2;
    return box;
}

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(int scale) : scale_(scale) {}
    ~SdlDisplay() override {
        if (texture_ != nullptr) g_sdl.SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) g_sdl.SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) g_sdl.SDL_DestroyWindow(window_);
        StopHostInput();
        if (started_) g_sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const Image& image) override {
        if (failed_ || image.width <= 0 || image.height <= 0) return;
        if (window_ == nullptr && !Open(image)) return;
        if (texture_ == nullptr || image.width != textureWidth_ || image.height != textureHeight_) {
            if (texture_ != nullptr) g_sdl.SDL_DestroyTexture(texture_);
            FollowMode(image);
            texture_ = g_sdl.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                               image.width, image.height);
            textureWidth_ = image.width;
            textureHeight_ = image.height;
            if (texture_ == nullptr) return;
        }
        g_sdl.SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
        int w = 0, h = 0;
        g_sdl.SDL_GetRendererOutputSize(renderer_, &w, &h);
        const HostBox shown = FourByThree(w, h);
        const SDL_Rect box{shown.x, shown.y, shown.width, shown.height};
        // A picture shown smaller than the mode (a large mode on a small
        // screen) is filtered, so that no row or column of it is lost.
        const bool smaller = box.w < image.width || box.h < image.height;
        g_sdl.SDL_SetTextureScaleMode(texture_, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        g_sdl.SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        g_sdl.SDL_RenderClear(renderer_);
        g_sdl.SDL_RenderCopy(renderer_, texture_, nullptr, &box);
        g_sdl.SDL_RenderPresent(renderer_);
        Pump();
        Insist();
    }

    bool Box(ScreenBox* box) const {
        if (window_ == nullptr) return false;
        g_sdl.SDL_GetWindowPosition(window_, &box->x, &box->y);
        g_sdl.SDL_GetWindowSize(window_, &box->width, &box->height);
        return true;
    }

private:
    // Opening the window may take the host seconds (a display server that
    // answers slowly): no stuck program for the power watch.
    bool Open(const Image& image) {
        ThePowerWatch().HostBusy(true);
        const bool opened = OpenWindow(image);
        ThePowerWatch().HostBusy(false);
        return opened;
    }

    bool OpenWindow(const Image& image) {
        if (!BindSdl()) {
            std::fprintf(stderr, "machine: no window (no SDL library): the screen is not shown\n");
            failed_ = true;
            return false;
        }
        if (g_sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail();
        started_ = true;
        g_sdl.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Closing the window is the window's own event, which the game may
        // answer with a question; SDL_QUIT stays the host's quit.
        g_sdl.SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        const ScreenBox screen = Screen(0);
        ScreenBox place = PlaceWindow(image.height, scale_, screen);
        if (screen.width <= 0) place.x = place.y = SDL_WINDOWPOS_CENTERED;
        window_ = g_sdl.SDL_CreateWindow(kTitle, place.x, place.y, place.width, place.height, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return Fail();
        renderer_ = g_sdl.SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return Fail();
        StartHostInput();
        return true;
    }

    // The free area of a screen (the host's panels and the window's frame
    // left out); an empty box when the host does not say.
    ScreenBox Screen(int display) const {
        SDL_Rect area{};
        if (g_sdl.SDL_GetDisplayUsableBounds(display, &area) != 0 && g_sdl.SDL_GetDisplayBounds(display, &area) != 0)
            return {};
        int top = 0, left = 0, bottom = 0, right = 0;
        if (window_ == nullptr || g_sdl.SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        return {area.x + left, area.y + top, area.w - left - right, area.h - top - bottom};
    }

    // A new mode's size and place, unless the window is maximised or
    // full-screen: centred on the screen the window stands on.
    void FollowMode(const Image& image) {
        modeHeight_ = image.height;
        wantedAt_ = g_sdl.SDL_GetTicks();
        Insist();
    }

    // The host may answer a resize or a move with an older size or place
    // that was still on its way (X does while the window opens), and may
    // tell the window's frame only once it is shown: for a moment after a
    // mode change the mode's size and place are asked again. A size or
    // place the player gives the window later stays.
    void Insist() {
        if (g_sdl.SDL_GetTicks() - wantedAt_ > kInsistTicks) return;
        if ((g_sdl.SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
        const int display = g_sdl.SDL_GetWindowDisplayIndex(window_);
        const ScreenBox screen = Screen(display < 0 ? 0 : display);
        const ScreenBox wanted = PlaceWindow(modeHeight_, scale_, screen);
        ScreenBox now;
        Box(&now);
        if (now.width != wanted.width || now.height != wanted.height)
            g_sdl.SDL_SetWindowSize(window_, wanted.width, wanted.height);
        if (screen.width > 0 && (now.x != wanted.x || now.y != wanted.y))
            g_sdl.SDL_SetWindowPosition(window_, wanted.x, wanted.y);
    }

    bool Fail() {
        std::fprintf(stderr, "machine: no window (%s): the screen is not shown\n", g_sdl.SDL_GetError());
        failed_ = true;
        return false;
    }

    // Keeps the window alive and passes the host's input to the machine;
    // closing the window asks the program (which may ask the player first),
    // and the host's quit ends it as if the machine were switched off.
    void Pump() {
        SDL_Event e;
        while (g_sdl.SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
                RequestWindowClose();
                continue;
            }
            if (e.type == SDL_QUIT) TheMachine().Exit(0);
            HostInputEvent(e, Picture());
        }
    }

    // The largest 4:3 rectangle in the window, centred, in window coordinates.
    HostBox Picture() const {
        int w = 0, h = 0;
        g_sdl.SDL_GetWindowSize(window_, &w, &h);
        return FourByThree(w, h);
    }

    int scale_;
    bool started_ = false;
    bool failed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int modeHeight_ = 0;      // the rows of the mode the window was last sized for
    uint32_t wantedAt_ = 0;   // SDL's milliseconds
};

SdlDisplay* g_Window = nullptr;

std::string& ScreenOut() {
    static std::string path;
    return path;
}

// At exit: a picture that could not be written (a full disk, say) was named
// on standard error, and the run ends with a failure status, whatever
// status it was ending with.
void WriteScreenOut() {
    VideoCard& card = TheVideoCard();
    if (card.Graphics()) card.ScanOut();
    if (WritePng(card.LastImage(), ScreenOut())) return;
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(kScreenOutFailed);
}

}  // namespace

WindowSize WindowFor(int imageHeight, int scale) {
    if (imageHeight <= 0) return {};
    const int times = scale > 0 ? scale : std::max(1, (kSmallestHeight + imageHeight - 1) / imageHeight);
    const int height = imageHeight * times;
    return {height * 4 / 3, height};
}

ScreenBox PlaceWindow(int imageHeight, int scale, const ScreenBox& screen) {
    const WindowSize size = WindowFor(imageHeight, scale);
    ScreenBox box{0, 0, size.width, size.height};
    if (screen.width <= 0 || screen.height <= 0) return box;
    if (box.width > screen.width || box.height > screen.height) {
        box.height = std::min(screen.height, screen.width * 3 / 4);
        box.width = box.height * 4 / 3;
    }
    box.x = screen.x + (screen.width - box.width) / 2;
    box.y = screen.y + (screen.height - box.height) / 2;
    return box;
}

bool HostWindowBox(ScreenBox* box) { return g_Window != nullptr && g_Window->Box(box); }

void AttachHostDisplay(const MachineSettings& settings) {
    if (settings.backend == Backend::Sdl) {
        static SdlDisplay display(settings.scale);
        g_Window = &display;
        TheVideoCard().AttachDisplay(&display);
        return;
    }
    TheVideoCard().AttachDisplay(nullptr);
    if (settings.screenOut.empty()) return;
    bool first = ScreenOut().empty();
    ScreenOut() = settings.screenOut;
    if (first) std::atexit(WriteScreenOut);
}

}  // namespace platform
