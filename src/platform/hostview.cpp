// The sdl backend's window: the card's image scaled to fit at 4:3 (a screen
// of any resolution filled the monitor's 4:3 tube), nearest-neighbour, with
// bars where the window is of another shape. The window opens with the
// first graphics image, so a program that never sets a mode shows none, and
// takes the size of each new mode as a monitor would (800 x 600 shows in an
// 800 x 600 window, not squeezed into the last one), unless the player has
// maximised it.
#include "platform/hostview.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/display.h"
#include "platform/hostinp.h"
#include "platform/machine.h"
#include "platform/vidcard.h"
#include "platform/winclose.h"

namespace platform {
namespace {

constexpr int kScreenOutFailed = 1;

constexpr char kTitle[] = "brv";
constexpr int kSmallestHeight = 480;   // a window at least this high unless scaled
constexpr uint32_t kInsistTicks = 1000;   // milliseconds a mode's window size is asked again

class SdlDisplay : public Display {
public:
    explicit SdlDisplay(int scale) : scale_(scale) {}
    ~SdlDisplay() override {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        StopHostInput();
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const Image& image) override {
        if (failed_ || image.width <= 0 || image.height <= 0) return;
        if (window_ == nullptr && !Open(image)) return;
        if (texture_ == nullptr || image.width != textureWidth_ || image.height != textureHeight_) {
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            FollowMode(image);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                         image.width, image.height);
            textureWidth_ = image.width;
            textureHeight_ = image.height;
            if (texture_ == nullptr) return;
        }
        SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        // The largest 4:3 rectangle in the window, centred.
        SDL_Rect box;
        box.w = std::min(w, h * 4 / 3);
        box.h = box.w * 3 / 4;
        box.x = (w - box.w) / 2;
        box.y = (h - box.h) / 2;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &box);
        SDL_RenderPresent(renderer_);
        Pump();
        Insist();
    }

    bool Size(WindowSize* size) const {
        if (window_ == nullptr) return false;
        SDL_GetWindowSize(window_, &size->width, &size->height);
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail();
        started_ = true;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Closing the window is the window's own event, which the game may
        // answer with a question; SDL_QUIT stays the host's quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        const WindowSize size = WindowFor(image.height, scale_);
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                   SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return Fail();
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return Fail();
        StartHostInput();
        return true;
    }

    // A new mode's size, unless the window is maximised or full-screen.
    void FollowMode(const Image& image) {
        wanted_ = WindowFor(image.height, scale_);
        wantedAt_ = SDL_GetTicks();
        Insist();
    }

    // The host may answer a resize with an older size that was still on its
    // way (X does while the window opens): for a moment after a mode change
    // the mode's size is asked again. A size the player gives the window
    // later stays.
    void Insist() {
        if (SDL_GetTicks() - wantedAt_ > kInsistTicks) return;
        if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w != wanted_.width || h != wanted_.height) SDL_SetWindowSize(window_, wanted_.width, wanted_.height);
    }

    bool Fail() {
        std::fprintf(stderr, "machine: no window (%s): the screen is not shown\n", SDL_GetError());
        failed_ = true;
        return false;
    }

    // Keeps the window alive and passes the host's input to the machine;
    // closing the window asks the program (which may ask the player first),
    // and the host's quit ends it as if the machine were switched off.
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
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
        SDL_GetWindowSize(window_, &w, &h);
        HostBox box;
        box.width = std::min(w, h * 4 / 3);
        box.height = box.width * 3 / 4;
        box.x = (w - box.width) / 2;
        box.y = (h - box.height) / 2;
        return box;
    }

    int scale_;
    bool started_ = false;
    bool failed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    WindowSize wanted_;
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

bool HostWindowSize(WindowSize* size) { return g_Window != nullptr && g_Window->Size(size); }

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
