// The live file chooser: a movable modal window over the toolbox's own windows, text and
// events, so that it looks and behaves the same on every backend.
//
// Layout (local coordinates of a 460 × 330 content): the folder's path on top, the list of
// entries below it (18-pixel rows, ".." first when there is an enclosing folder, folders
// with a trailing "/", entries the filter refused left out), the name field when saving,
// then Cancel and Open (or Save).
#include "navigation/file_chooser.h"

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

namespace toolbox::navigation {

namespace {

namespace fs = std::filesystem;

constexpr SInt16 kWidth = 460, kHeight = 330, kRowHeight = 18;
constexpr Rect kPathBox{8, 10, 26, 450}, kList{30, 10, 268, 450}, kNameBox{276, 60, 296, 450};
constexpr Rect kCancelButton{300, 270, 322, 350}, kChooseButton{300, 365, 322, 445};
constexpr int kVisibleRows = (268 - 30) / kRowHeight;
constexpr unsigned char kReturn = 0x0D, kEnter = 0x03, kEscape = 0x1B, kBackspace = 0x08, kUp = 0x1E,
                        kDown = 0x1F;

// One line of the list: an entry, or the way up.
struct Row {
    fs::path path;
    std::string label;
    bool isFolder = true;
};

class Chooser {
  public:
    explicit Chooser(const ChooserRequest& request) : request(request), name(request.name) {
        Rect screen = (*GetMainDevice())->bounds;
        SInt16 left = static_cast<SInt16>(screen.left + (screen.right - screen.left - kWidth) / 2);
        SInt16 top = static_cast<SInt16>(screen.top + (screen.bottom - screen.top - kHeight) / 3);
        Rect content{top, left, static_cast<SInt16>(top + kHeight), static_cast<SInt16>(left + kWidth)};
        CreateNewWindow(kMovableModalWindowClass, 0, &content, &window);
        unsigned char title[256];
        title[0] = static_cast<unsigned char>(std::min<std::size_t>(request.title.size(), 255));
        std::copy_n(request.title.begin(), title[0], title + 1);
        SetWTitle(window, title);
        Enter(request.folder);
        ShowWindow(window);
        SelectWindow(window);
    }
    ~Chooser() { DisposeWindow(window); }
    Chooser(const Chooser&) = delete;
    Chooser& operator=(const Chooser&) = delete;

    // The modal loop: until a choice or a cancel.
    std::optional<fs::path> Run() {
        if (window == nullptr) return std::nullopt;
        for (;;) {
            EventRecord event;
            if (!WaitNextEvent(static_cast<EventMask>(everyEvent & ~highLevelEventMask), &event, UINT32_MAX,
                               nullptr))
                continue;
            if (event.what == updateEvt) {
                Redraw(GetWindowFromEventMessage(&event));
            } else if (event.what == mouseDown) {
                if (std::optional<Outcome> outcome = Press(event)) return outcome->chosen;
            } else if (event.what == keyDown || event.what == autoKey) {
                if (std::optional<Outcome> outcome = Key(event)) return outcome->chosen;
            }
        }
    }

  private:
    // The end of the loop: a choice, or nothing for a cancel.
    struct Outcome {
        std::optional<fs::path> chosen;
    };

    // Lists a folder: the way up first, then what the filter offers.
    void Enter(fs::path folder) { // by value: callers pass paths out of the rows it replaces
        current = std::move(folder);
        rows.clear();
        if (current.has_parent_path() && current.parent_path() != current)
            rows.push_back(Row{current.parent_path(), "..", true});
        for (const FolderEntry& entry : request.list(current))
            if (entry.offered && entry.path.filename().string().rfind('.', 0) != 0)
                rows.push_back(Row{entry.path, entry.path.filename().string() + (entry.isFolder ? "/" : ""),
                                   entry.isFolder});
        selected = rows.size() > 1 ? 1 : 0;
        firstShown = 0;
        Invalidate();
    }

    void Invalidate() {
        Rect whole{0, 0, kHeight, kWidth};
        InvalWindowRect(window, &whole);
    }

    // Draws everything on an update of our window; other windows' updates go to their handlers.
    void Redraw(WindowRef updated) {
        toolbox::events::DrawOwnUpdate(window, updated, [this] { Draw(); });
    }

    void Draw() {
        const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, selection{0xB000, 0xD000, 0xFF00};
        RGBBackColor(&white);
        RGBForeColor(&black);
        TextSize(12);
        Rect whole{0, 0, kHeight, kWidth};
        EraseRect(&whole);
        toolbox::dialogs::DrawLabel(current.string(), kPathBox.left,
                                    static_cast<SInt16>(kPathBox.bottom - 4));
        FrameRect(&kList);
        for (int line = 0; line < kVisibleRows && firstShown + std::size_t(line) < rows.size(); ++line) {
            std::size_t index = firstShown + std::size_t(line);
            SInt16 top = static_cast<SInt16>(kList.top + 1 + line * kRowHeight);
            if (index == selected) {
                Rect band{top, static_cast<SInt16>(kList.left + 1), static_cast<SInt16>(top + kRowHeight),
                          static_cast<SInt16>(kList.right - 1)};
                RGBForeColor(&selection);
                PaintRect(&band);
                RGBForeColor(&black);
            }
            toolbox::dialogs::DrawLabel(rows[index].label, static_cast<SInt16>(kList.left + 6),
                                        static_cast<SInt16>(top + kRowHeight - 5));
        }
        if (request.save) {
            toolbox::dialogs::DrawLabel("Name:", 10, static_cast<SInt16>(kNameBox.bottom - 5));
            FrameRect(&kNameBox);
            toolbox::dialogs::DrawLabel(name, static_cast<SInt16>(kNameBox.left + 4),
                                        static_cast<SInt16>(kNameBox.bottom - 5));
        }
        toolbox::dialogs::DrawPushButton(kCancelButton, "Cancel", false);
        toolbox::dialogs::DrawPushButton(kChooseButton, request.save ? "Save" : "Open", true);
    }

    // Moves the selection, keeping it in view.
    void Select(std::size_t index) {
        if (rows.empty()) return;
        selected = std::min(index, rows.size() - 1);
        if (selected < firstShown) firstShown = selected;
        if (selected >= firstShown + kVisibleRows) firstShown = selected - kVisibleRows + 1;
        Invalidate();
    }

    // The choose button or Return: into a selected folder, or the choice.
    std::optional<Outcome> Choose() {
        if (request.save) {
            if (!rows.empty() && selected < rows.size() && rows[selected].isFolder && name.empty()) {
                Enter(rows[selected].path);
                return std::nullopt;
            }
            if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
            return Outcome{current / name};
        }
        if (rows.empty() || selected >= rows.size()) return std::nullopt;
        if (rows[selected].isFolder) {
            Enter(rows[selected].path);
            return std::nullopt;
        }
        return Outcome{rows[selected].path};
    }

    std::optional<Outcome> Press(const EventRecord& event) {
        WindowRef hit = nullptr;
        FindWindow(event.where, &hit);
        if (hit != window) return std::nullopt;
        Point local = toolbox::windows::GlobalToPortLocal(GetWindowPort(window), event.where);
        if (PtInRect(local, &kList)) {
            std::size_t index = firstShown + std::size_t((local.v - kList.top - 1) / kRowHeight);
            if (index >= rows.size()) return std::nullopt;
            bool again = index == selected && lastClick && event.when - *lastClick <= GetDblTime();
            lastClick = event.when;
            Select(index);
            return again ? Choose() : std::nullopt;
        }
        for (const Rect* button : {&kCancelButton, &kChooseButton}) {
            if (!PtInRect(local, button)) continue;
            Point release = toolbox::windows::GlobalToPortLocal(
                GetWindowPort(window), toolbox::events::TrackUntilRelease([](Point) {}));
            if (!PtInRect(release, button)) return std::nullopt;
            return button == &kCancelButton ? std::optional<Outcome>(Outcome{}) : Choose();
        }
        return std::nullopt;
    }

    std::optional<Outcome> Key(const EventRecord& event) {
        auto character = static_cast<unsigned char>(event.message & charCodeMask);
        if (character == kEscape || ((event.modifiers & cmdKey) && character == '.')) return Outcome{};
        if (character == kReturn || character == kEnter) return Choose();
        if (character == kUp && selected > 0) Select(selected - 1);
        if (character == kDown) Select(selected + 1);
        if (request.save) {
            if (!(event.modifiers & cmdKey) && toolbox::dialogs::EditWithCharacter(name, character))
                Invalidate();
        } else if (character == kBackspace && current.has_parent_path() && current.parent_path() != current) {
            Enter(current.parent_path());
        }
        return std::nullopt;
    }

    const ChooserRequest& request;
    WindowRef window = nullptr;
    fs::path current;
    std::vector<Row> rows;
    std::size_t selected = 0, firstShown = 0;
    std::string name;
    std::optional<UInt32> lastClick; // tick of the last press in the list, for double clicks
};

} // namespace

std::optional<std::filesystem::path> RunFileChooser(const ChooserRequest& request) {
    Chooser chooser(request);
    return chooser.Run();
}

} // namespace toolbox::navigation
