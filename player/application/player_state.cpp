// The player's process-wide state (player_state.h).
#include "player_state.h"

#include <toolbox/display.h>
#include <toolbox/quickdraw.h>

#include <deque>
#include <vector>

namespace player {

bool gRunning = false;
int32_t gQuitState = kNoQuit;
int32_t gRunningModalWindow = 0;
int32_t gRunningBlockCallBacks = 0;
bool gMouseDown = false;
Point gWindowOffset{0, 0};
Rect gWindowAdjustment{0, 0, 0, 0};

namespace {

// The most own changes remembered; an older one whose notice never came is dropped.
constexpr std::size_t kOwnChangesKept = 8;

struct ScreenChange {
    Rect before;
    Rect after;
};

// Own changes whose notice has not come yet, oldest first.
std::deque<ScreenChange>& ownChanges() {
    static std::deque<ScreenChange> changes;
    return changes;
}

} // namespace

void makeOwnScreenChange(const std::function<void()>& change) {
    const std::vector<Rect> before = toolbox::display::ScreenRects();
    change();
    const std::vector<Rect> after = toolbox::display::ScreenRects();
    for (std::size_t index = 0; index < before.size() && index < after.size(); ++index) {
        if (EqualRect(&before[index], &after[index])) continue;
        ownChanges().push_back(ScreenChange{before[index], after[index]});
        if (ownChanges().size() > kOwnChangesKept) ownChanges().pop_front();
    }
}

bool takeOwnScreenChange(const Rect& before, const Rect& after) {
    auto& changes = ownChanges();
    for (auto each = changes.begin(); each != changes.end(); ++each) {
        if (EqualRect(&each->before, &before) && EqualRect(&each->after, &after)) {
            changes.erase(each);
            return true;
        }
    }
    return false;
}

} // namespace player
