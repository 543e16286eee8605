// The sdl backend's window: the card's image scaled to fit at 4:3 (a screen
// of any resolution filled the monitor's 4:3 tube), nearest-neighbour, with
// bars where the window is of another shape. The window opens with the
// first graphics image, so a program that never sets a mode shows none.
#include "platform/hostview.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/display.h"
#include "platform/hostinp.h"
#include "platform/machine.h"
#include "platform/vidcard.h"

namespace platform {
namespace {

constexpr int kScreenOutFailed = 1;

constexpr char kTitle[] = "brv";
constexpr int kSmallestHeight = 480;   // a window at least this high unless scaled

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
        int scale = scale_ > 0 ? scale_ : std::max(1, (kSmallestHeight + image.height - 1) / image.height);
        int height = image.height * scale;
        window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, height * 4 / 3, height,
                                   SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return Fail();
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) return Fail();
        StartHostInput();
        return true;
    }

    bool Fail() {
        std::fprintf(stderr, "machine: no window (%s): the screen is not shown\n", SDL_GetError());
        failed_ = true;
        return false;
    }

    // Keeps the window alive and passes the host's input to the machine;
    // closing the window ends the program as if the machine were switched off.
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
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
};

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

void AttachHostDisplay(const MachineSettings& settings) {
    if (settings.backend == Backend::Sdl) {
        static SdlDisplay display(settings.scale);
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
