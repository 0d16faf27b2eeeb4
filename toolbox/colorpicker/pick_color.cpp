// PickColor: who answers, and the record of every request.
#include "colorpicker/swatch_window.h"

#include <toolbox/color_picker.h>
#include <toolbox/display.h>
#include <toolbox/input_script.h>

#include <mutex>
#include <new>

namespace toolbox::colorpicker {

namespace {

// One instance serves the whole process. The mutex guards both the list of picks and the answerer,
// and it is held only while they are copied, replaced or appended to, not while a pick is being
// answered.
struct PickState {
    std::mutex mutex;
    std::vector<ColorPickRecord> picks;
    std::function<std::optional<RGBColor>(const ColorPickRecord&)> answerer;

    static PickState& Shared() {
        static PickState state;
        return state;
    }
};

// A person answers under the sdl backend when no script drives the program.
bool PersonAnswers() {
    return !toolbox::events::InputScriptActive() &&
           toolbox::display::CurrentBackend() == toolbox::display::BackendKind::Sdl;
}

} // namespace

std::vector<ColorPickRecord> RecordedColorPicks() {
    PickState& state = PickState::Shared();
    std::lock_guard lock(state.mutex);
    // The copy is made before the guard releases the mutex, so later picks or a clear don't alter
    // what the caller holds.
    return state.picks;
}

void ClearRecordedColorPicks() {
    PickState& state = PickState::Shared();
    std::lock_guard lock(state.mutex);
    state.picks.clear();
}

void SetColorPickAnswerer(std::function<std::optional<RGBColor>(const ColorPickRecord&)> answerer) {
    PickState& state = PickState::Shared();
    std::lock_guard lock(state.mutex);
    state.answerer = std::move(answerer);
}

} // namespace toolbox::colorpicker

using namespace toolbox::colorpicker;

OSErr PickColor(ColorPickerInfo* info) {
    if (info == nullptr) return paramErr;
    try {
        ColorPickRecord pick;
        pick.initial = info->theColor.color;
        // The prompt is a Pascal string: its first byte is the length and the text starts one byte
        // later. A length byte of 6 copies the six bytes from prompt + 1, and a zero length gives
        // an empty prompt.
        pick.prompt.assign(reinterpret_cast<const char*>(info->prompt + 1), info->prompt[0]);
        if (PersonAnswers()) {
            pick.chosen = RunSwatchWindow(pick.prompt, pick.initial);
        } else {
            std::function<std::optional<RGBColor>(const ColorPickRecord&)> answerer;
            {
                PickState& state = PickState::Shared();
                std::lock_guard lock(state.mutex);
                answerer = state.answerer;
            }
            if (answerer) pick.chosen = answerer(pick); // unlocked: it may pick colours itself
        }
        // A cancel, or no answerer being set, leaves chosen empty. The caller then gets its
        // initial colour back and noErr, so newColorChosen is what tells a cancel from a choice.
        info->newColorChosen = pick.chosen.has_value();
        info->theColor.color = pick.chosen.value_or(pick.initial);
        PickState& state = PickState::Shared();
        std::lock_guard lock(state.mutex);
        // The record is added once the answer is known, so picks made from inside an answerer come
        // before the outer one in the list.
        state.picks.push_back(std::move(pick));
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}
