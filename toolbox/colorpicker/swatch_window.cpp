// The live colour picker: a modal window of colour swatches over the toolbox's own
// windows, text and events, so that it looks and behaves the same on every backend.
//
// Layout (local coordinates of a 270 × 190 content): the prompt on top, 4 rows of 8
// swatches of 28 × 24 pixels below it (the initial colour first), then Cancel and OK. The
// selected swatch carries a heavy black frame. A click selects a swatch; the arrow keys
// move the selection; OK or Return chooses it; Cancel, Escape or Command-period cancel.
#include "colorpicker/swatch_window.h"

#include <toolbox/display.h>
#include <toolbox/events.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>
#include <toolbox/windows.h>

#include "dialogs/dialog_record.h"
#include "events/event_targets.h"
#include "events/mouse_tracking.h"
#include "windows/window_record.h"

#include <algorithm>
#include <array>

namespace toolbox::colorpicker {

namespace {

constexpr SInt16 kWidth = 270, kHeight = 190;
constexpr int kColumns = 8, kRows = 4, kSwatches = kColumns * kRows;
constexpr SInt16 kSwatchLeft = 11, kSwatchTop = 32, kSwatchWidth = 28, kSwatchHeight = 24, kGap = 4;
constexpr Rect kCancelButton{158, 110, 180, 180}, kChooseButton{158, 190, 180, 260};
constexpr unsigned char kReturn = 0x0D, kEnter = 0x03, kEscape = 0x1B, kLeft = 0x1C, kRight = 0x1D,
                        kUp = 0x1E, kDown = 0x1F;

// The swatches after the initial colour: the primaries and secondaries, their darker
// halves, tints, and greys from white to black.
constexpr std::array<RGBColor, kSwatches - 1> kPalette = {{
    {0xFFFF, 0, 0},
    {0xFFFF, 0x8000, 0},
    {0xFFFF, 0xFFFF, 0},
    {0, 0xFFFF, 0},
    {0, 0xFFFF, 0xFFFF},
    {0, 0, 0xFFFF},
    {0xFFFF, 0, 0xFFFF},
    {0x8000, 0, 0},
    {0x8000, 0x4000, 0},
    {0x8000, 0x8000, 0},
    {0, 0x8000, 0},
    {0, 0x8000, 0x8000},
    {0, 0, 0x8000},
    {0x8000, 0, 0x8000},
    {0xFFFF, 0xC000, 0xC000},
    {0xFFFF, 0xE000, 0xC000},
    {0xFFFF, 0xFFFF, 0xC000},
    {0xC000, 0xFFFF, 0xC000},
    {0xC000, 0xFFFF, 0xFFFF},
    {0xC000, 0xC000, 0xFFFF},
    {0xFFFF, 0xC000, 0xFFFF},
    {0x8000, 0x4000, 0x2000},
    {0xFFFF, 0xFFFF, 0xFFFF},
    {0xE000, 0xE000, 0xE000},
    {0xC000, 0xC000, 0xC000},
    {0xA000, 0xA000, 0xA000},
    {0x8000, 0x8000, 0x8000},
    {0x6000, 0x6000, 0x6000},
    {0x4000, 0x4000, 0x4000},
    {0x2000, 0x2000, 0x2000},
    {0, 0, 0},
}};

// The rectangle of swatch index.
Rect SwatchBox(int index) {
    auto left = static_cast<SInt16>(kSwatchLeft + (index % kColumns) * (kSwatchWidth + kGap));
    auto top = static_cast<SInt16>(kSwatchTop + (index / kColumns) * (kSwatchHeight + kGap));
    return Rect{top, left, static_cast<SInt16>(top + kSwatchHeight),
                static_cast<SInt16>(left + kSwatchWidth)};
}

class SwatchWindow {
  public:
    SwatchWindow(const std::string& prompt, RGBColor initial) : prompt(prompt) {
        colours[0] = initial;
        std::copy(kPalette.begin(), kPalette.end(), colours.begin() + 1);
        Rect screen = (*GetMainDevice())->bounds;
        auto left = static_cast<SInt16>(screen.left + (screen.right - screen.left - kWidth) / 2);
        auto top = static_cast<SInt16>(screen.top + (screen.bottom - screen.top - kHeight) / 2);
        Rect content{top, left, static_cast<SInt16>(top + kHeight), static_cast<SInt16>(left + kWidth)};
        CreateNewWindow(kMovableModalWindowClass, 0, &content, &window);
        if (window == nullptr) return;
        static const unsigned char title[] = "\x06"
                                             "Colors";
        SetWTitle(window, title);
        ShowWindow(window);
        SelectWindow(window);
        Invalidate();
    }
    ~SwatchWindow() {
        if (window != nullptr) DisposeWindow(window);
    }
    SwatchWindow(const SwatchWindow&) = delete;
    SwatchWindow& operator=(const SwatchWindow&) = delete;

    // The modal loop: until a choice or a cancel (nothing when the window cannot be made).
    std::optional<RGBColor> Run() {
        if (window == nullptr) return std::nullopt;
        for (;;) {
            EventRecord event;
            if (!WaitNextEvent(static_cast<EventMask>(everyEvent & ~highLevelEventMask), &event, UINT32_MAX,
                               nullptr))
                continue;
            std::optional<Outcome> outcome;
            if (event.what == updateEvt) Redraw(GetWindowFromEventMessage(&event));
            if (event.what == mouseDown) outcome = Press(event);
            if (event.what == keyDown || event.what == autoKey) outcome = Key(event);
            if (outcome) return outcome->chosen;
        }
    }

  private:
    // The end of the loop: a colour, or nothing for a cancel.
    struct Outcome {
        std::optional<RGBColor> chosen;
    };

    void Invalidate() {
        Rect whole{0, 0, kHeight, kWidth};
        InvalWindowRect(window, &whole);
    }

    void Redraw(WindowRef updated) {
        toolbox::events::DrawOwnUpdate(window, updated, [this] { Draw(); });
    }

    void Draw() {
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&white);
        RGBForeColor(&black);
        TextSize(12);
        Rect whole{0, 0, kHeight, kWidth};
        EraseRect(&whole);
        toolbox::dialogs::DrawLabel(prompt, kSwatchLeft, 20);
        for (int index = 0; index < kSwatches; ++index) {
            Rect box = SwatchBox(index);
            RGBForeColor(&colours[static_cast<std::size_t>(index)]);
            PaintRect(&box);
            RGBForeColor(&black);
            if (index == selected) {
                InsetRect(&box, -3, -3);
                PenSize(2, 2);
            }
            FrameRect(&box);
            PenNormal();
        }
        toolbox::dialogs::DrawPushButton(kCancelButton, "Cancel", false);
        toolbox::dialogs::DrawPushButton(kChooseButton, "OK", true);
    }

    // Selects swatch index; a move past the grid's edge stays where it is.
    void Select(int index) {
        if (index < 0 || index >= kSwatches) return;
        selected = index;
        Invalidate();
    }

    std::optional<Outcome> Press(const EventRecord& event) {
        WindowRef hit = nullptr;
        FindWindow(event.where, &hit);
        if (hit != window) return std::nullopt;
        Point local = toolbox::windows::GlobalToPortLocal(GetWindowPort(window), event.where);
        for (int index = 0; index < kSwatches; ++index) {
            Rect box = SwatchBox(index);
            if (PtInRect(local, &box)) {
                Select(index);
                return std::nullopt;
            }
        }
        for (const Rect* button : {&kCancelButton, &kChooseButton}) {
            if (!PtInRect(local, button)) continue;
            Point release = toolbox::windows::GlobalToPortLocal(
                GetWindowPort(window), toolbox::events::TrackUntilRelease([](Point) {}));
            if (!PtInRect(release, button)) return std::nullopt;
            return button == &kCancelButton ? Outcome{} : Chosen();
        }
        return std::nullopt;
    }

    std::optional<Outcome> Key(const EventRecord& event) {
        auto character = static_cast<unsigned char>(event.message & charCodeMask);
        if (character == kEscape || ((event.modifiers & cmdKey) && character == '.')) return Outcome{};
        if (character == kReturn || character == kEnter) return Chosen();
        if (character == kLeft) Select(selected - 1);
        if (character == kRight) Select(selected + 1);
        if (character == kUp) Select(selected - kColumns);
        if (character == kDown) Select(selected + kColumns);
        return std::nullopt;
    }

    Outcome Chosen() const { return Outcome{colours[static_cast<std::size_t>(selected)]}; }

    std::string prompt;
    std::array<RGBColor, kSwatches> colours;
    WindowRef window = nullptr;
    int selected = 0;
};

} // namespace

std::optional<RGBColor> RunSwatchWindow(const std::string& prompt, RGBColor initial) {
    SwatchWindow picker(prompt, initial);
    return picker.Run();
}

} // namespace toolbox::colorpicker
