// The screen record and windows. All drawing goes into one display object,
// the ScreenRecord, created by start-up and passed to every drawing call and
// to the screen driver library. The record is itself a Window (the window of
// the whole screen) followed by display, page, palette, pointer and
// character-set state; every other Window is a drawing rectangle onto the
// same drawing page.
//
// The separately built screen driver libraries include this header in their
// freestanding build and work on the record's fields: keep it free of the
// engine's other headers and of anything a library could not link.
#pragma once
#include <stdint.h>

#include "platform/services.h"

enum class WriteFault : uint8_t;   // files/filesave.h

class ScreenRecord;
struct DosBlock;
struct SpanEdge;
struct SmkVideo;

// A point and a rectangle in virtual units (1/40 pixel of a 640 x 480 screen).
struct VirtualPoint {
    int32_t x;
    int32_t y;
};
struct VirtualRect {
    int32_t x;
    int32_t width;
    int32_t y;
    int32_t height;
};

// A span filler: fills one row of a polygon between two edges (graphics/spanfill.h).
using SpanFill = void (*)(uint8_t* row, const SpanEdge* left, const SpanEdge* right);

// A video-mode request: width (negative asks for a banked mode), height and
// depth in bits (negative asks for the second library of the family).
struct VideoMode {
    int32_t width = 640;
    int32_t height = 480;
    int16_t depth = 8;
};

// Alignment codes of Window::InitAligned, per axis.
inline constexpr int32_t kAlignStart = 1;   // the left (top) edge
inline constexpr int32_t kAlignCentre = 2;
inline constexpr int32_t kAlignEnd = 3;     // the right (bottom) edge

struct Window {
    uint8_t* DrawBase = nullptr;        // pixel (0, 0) of the window's coordinates
    ScreenRecord* screen = nullptr;     // the screen record (itself, for the record)
    Window* nextWindow = nullptr;       // the screen record heads the list
    int16_t BytesPerPixel = 0;
    int16_t Pitch = 0;                  // bytes from one pixel row to the next
    int16_t Left = 0;                   // the clip rectangle, in pixels
    int16_t Width = 0;
    int16_t Right = 0;
    int16_t Top = 0;
    int16_t Height = 0;
    int16_t Bottom = 0;
    void* videoHandle = nullptr;        // the screen record: the video played into it
    uint16_t videoFile = 0xFFFF;        // the file of the video opened last, for a report
    uint8_t colour = 0;
    int16_t colourRange = 0;
    uint8_t remapBase = 0;
    uint8_t** fontSlot = nullptr;       // the screen record's current-font pointer
    uint8_t** mouseSetSlot = nullptr;   // the screen record's mouse-character set
    int16_t textX = 0;
    int16_t textY = 0;
    uint8_t* texture = nullptr;
    uint8_t* workAreaSlot = nullptr;    // the screen record's 32-byte work area
    uint16_t* rampSlot = nullptr;       // the screen record's ramp table
    uint8_t* paletteChangedSlot = nullptr;
    uint8_t** paletteSlot = nullptr;
    uint32_t textureUMask = 0;
    uint32_t textureVMask = 0;
    uint32_t textureShift = 0;
    int32_t pictureNumber = -1;         // the screen record: last background picture
    int32_t cachedRow = 1000000;
    int32_t cachedOffset = 0;
    int16_t PageCount = 0;
    int32_t virtualX = 0;               // the clip rectangle in virtual units
    int32_t virtualWidth = 0;
    int32_t virtualY = 0;
    int32_t virtualHeight = 0;
    int16_t scaleX = 0;                 // virtual units per pixel
    int16_t scaleY = 0;

    // The slots every window shares with its screen record.
    struct SharedSlots {
        uint8_t** font;
        uint8_t** mouseSet;
        uint16_t* ramp;
        uint8_t* paletteChanged;
        uint8_t** palette;
        uint8_t* workArea;
    };

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    void InitRoot(const SharedSlots& slots);
    void SetSharedState(const SharedSlots& slots);
    // After a page change: every listed window's DrawBase moves by the
    // difference and takes the screen's Pitch.
    static void RebaseAll(ScreenRecord& screen, uint8_t* oldBase, uint8_t* newBase);

    // --- Windows onto the parent's page (graphics\wrapper) --------------------------
    // Part of the parent; the rectangle must lie inside the parent's.
    void InitRect(Window& parent, const VirtualRect& rect, int32_t multiplier);
    // The parent's whole area, with the parent's (0, 0) at `point`.
    void InitShifted(Window& parent, const VirtualPoint& point, int32_t multiplier);
    // The parent's whole area, the origin placed by alignment codes per axis:
    // 1 the left (top) edge, 2 the centre, 3 the right (bottom) edge.
    void InitAligned(Window& parent, int32_t horizontal, int32_t vertical, int32_t multiplier);
    // A point of `other`'s coordinates in this window's; the point itself
    // is updated too.
    VirtualPoint& ConvertPoint(VirtualPoint& result, VirtualPoint& point, const Window& other);
    // Whether a point of the screen record's coordinates lies inside the
    // rectangle of this window's (edges included).
    bool PointInRect(VirtualPoint screenPoint, VirtualPoint position, VirtualPoint size);
    void GetScale(VirtualPoint& out) const;
    void ListVesaModes(int16_t* list);

    // --- Fonts and the text cursor ----------------------------------------------------
    bool SetFont(uint16_t fileNumber, int32_t* advance, int32_t* baseline, int32_t* height);
    void FontMetrics(int32_t* advance, int32_t* baseline, int32_t* height);
    int32_t CharWidth(int32_t character);
    // The two readers of the text cursor; nothing calls them.
    void GetTextPos(VirtualPoint& out) const;
    int32_t TextX() const;
    void SetTextPos(int32_t x, int32_t y);

    // The screen's palette: the bytes from the first that differs are taken.
    void StorePalette(const uint8_t* bytes, int32_t count);

    // --- Drawing (graphics\raster) -------------------------------------------------------
    void SetColour(uint8_t colour);
    void SetColourRange(uint8_t colour, int32_t count);
    void SetRemapBase(uint8_t colour);
    void SetTexture(const uint8_t* image);
    void SetTextureImageMap(int32_t number);
    void SwapFillMode(int16_t* mode);
    void SetSmokeMode(int16_t value);
    void SwapFadeLevel(uint8_t* level);
    void SelectTint(int32_t mode);
    void SwapTintLevel(uint8_t* level);
    SpanFill SpanFiller(int32_t kind);
    void BuildRampTable();

    uint8_t PutPixel(int32_t x, int32_t y, uint8_t colour);
    void Clear(uint8_t colour);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void RemapRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawLinePrecise(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    int32_t DrawChar(int32_t character);
    void DrawMouseChar(int32_t x, int32_t y, int32_t character);

    // --- Pictures and screenshots (graphics\picture) ------------------------------------
    void DrawPicture(uint16_t fileNumber);
    WriteFault SaveScreenShot();  // why the picture could not be written, if it was not

    // --- Videos (graphics\winsmack) ------------------------------------------------------
    // Opens a video file into this window; null when the kit cannot play it.
    SmkVideo* OpenVideo(uint16_t fileNumber, uint32_t flags = 0, uint32_t extra = 0);
    // Shows the next frame when it is due: the kit's frame number (0 once
    // the last frame is shown), or 0 when the video does not fit the window.
    int32_t ShowVideoFrame(SmkVideo* video);
    int32_t NextVideoFrame(SmkVideo* video);
    void CloseVideo(SmkVideo* video);

    // Pixel-level work shared by the drawing modules: the clipped write and
    // the clipped line between pixel end points.
    uint8_t PutClippedPixel(int32_t x, int32_t y, uint8_t colour);
    void DrawClippedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

// A pointer page: where the pointer was drawn into one display page, and
// the pixels it covered.
struct PointerPage {
    PointerPage* save = nullptr;   // the save record (at first the slot itself)
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t saveSize = 0;
    uint8_t* saveBuffer = nullptr;
};

// The driver area as the linear methods (3 and 4) use it.
struct LinearDriverArea {
    uint16_t FlipMode;          // mode number | 4000h on entry; then the flip method
    uintptr_t FrameBuffer;      // physical address on entry; mapped address when open
    uint32_t PageSize;          // from one page's first pixel to the next page's
    uint32_t OffScreenOffset;   // the mode's off-screen memory
    uint32_t OffScreenSize;     // in bytes
    uint16_t StartRow;          // display-start rows per page (0: the direct CRTC method)
    uint16_t StartColumn;       // display-start pixels per page; direct: CRTC step << 8
};

// The driver area as the banked method (2) uses it.
struct BankedDriverArea {
    uint16_t BankBytesPerPixel;
    uint16_t BitsPerPixel;
    uint16_t ScanLineBytes;     // the mode's bytes per scan line
    uint16_t BankHeight;        // rows to copy
    uint16_t ImagePages;        // 1, or 2 when the mode has more than one image page
    uint16_t ImagePage;         // image page written by the last presentation
    uint16_t Unused;
    uint16_t GranulesPerWindow; // window size / window granularity
    uint16_t FirstWindow;       // window position where the last presentation began
    uint16_t FirstOffset;       // byte position inside that window
    uint32_t WindowSize;        // bytes
    uint8_t* WindowAddressCopy; // the linear address of window A, twice
    uint8_t* WindowAddress;
    uint32_t Reserved;
    uint16_t WindowNumber;      // the window used for positioning (0: window A)
};

union DriverArea {
    LinearDriverArea linear;
    BankedDriverArea banked;
    uint8_t bytes[sizeof(BankedDriverArea)];
};

// The screen record module's fatal location, and its line for a character
// that does not fit: a mouse character longer than the pointer save buffers,
// or a character set whose records do not fit its file (the set's loader
// reports as this module).
namespace wrapper {
inline constexpr char kWhere[] = "C:graphics\\wrapper.cpp";
inline constexpr int kLineCharSet = 932;
}  // namespace wrapper

// Values of ScreenRecord::mouseCharacter: the pointer's glyph, 0 hides it.
inline constexpr uint8_t kPointerHidden = 0;
inline constexpr uint8_t kPointerShown = 1;

class ScreenRecord : public Window {
public:
    static constexpr int kDosBufferBytes = 5120;
    static constexpr int kVesaModes = 20;          // the probe's list

    uint8_t DisplayMethod = 0;
    int32_t mouseCharacter = 1;
    int16_t CurrentPage = 0;
    uint8_t* DosBuffer = nullptr;                 // the 5120-byte DOS transfer buffer
    uint16_t dosBufferSelector = 0;
    PointerPage pointerPages[3];
    uint8_t* mouseCharSet = nullptr;
    uint16_t RestoreAx = 0;                       // restores the start-up mode (0 none)
    uint16_t RestoreBx = 0;                       // 0 not yet asked, FFFFh no VESA mode
    uint8_t PaletteChanged = 0;
    uint8_t* Palette = nullptr;                   // 768 bytes, red, green, blue 0-255
    uint8_t workArea[32] = {};
    uint8_t* currentFont = nullptr;
    uint16_t rampTable[16][32] = {};
    DriverArea driver = {};
    uint32_t VideoMemory = 0;                     // in 64 KB units
    uint16_t BankedMode = 0;                      // the banked method's VESA mode
    const MachineServices* services = nullptr;    // what the screen library may use

    ScreenRecord();
    ~ScreenRecord();

    // Opening and presenting (the screen record).
    bool Initialise(const VideoMode& request);
    void ShowPage();
    void Present();

    // The mouse pointer.
    void LoadMouseCharacters(uint16_t fileNumber);
    void PlaceMouseChar(PointerPage& page, int32_t character, int32_t x, int32_t y);
    const uint8_t* MouseCharOffset(int32_t character);
    void DrawPointerSaved(const uint8_t* rows, PointerPage& save);
    void RestorePointer(PointerPage& save);
    void DrawMousePointer(int32_t x, int32_t y, int32_t character);

    // Screen hardware set-up (hardware\hardinit).
    void ProbeVesaModes(int16_t list[kVesaModes]);
    bool MatchVesaMode(VideoMode& request);
    bool MatchVgaMode(VideoMode& request);
    uint16_t VesaDriverFile() const;
    uint16_t VgaDriverFile() const;
    void LoadDriver(uint16_t fileNumber);
    void ChangeResolution(int32_t width);
    void CloseMode();
    void RestoreMode();
    void SelectPage(int32_t step);
    uint16_t AllocDosMemory(uint8_t** linear, uint32_t bytes);
    static bool AllocDosBlock(DosBlock& block, uint32_t size, int32_t shift);
    void FreeDosMemory(uint16_t selector);
    static void FreeDosBlock(DosBlock& block);

private:
    bool AllocOffScreen();
    void FillFromRequest(const VideoMode& request);
};

// What the screen record's long loops (the presentation wait, unpacking a
// picture) call to keep the pointer and a playing video moving. The analogue
// input manager installs its UpdateMousePointer, the video wrapper its idle
// step; until then they are empty.
namespace screenhooks {
extern void (*UpdateMousePointer)();
extern void (*VideoIdle)(void* video);
}  // namespace screenhooks
