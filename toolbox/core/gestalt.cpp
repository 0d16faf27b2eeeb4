// Gestalt: the fixed answers this platform gives, and the answers tests put in their place.
#include <toolbox/gestalt.h>

#include <map>
#include <mutex>

namespace {

// Answers selector queries by looking first in a mutex-guarded table of set answers, then among
// the fixed ones, so a set answer overrides a built-in one until ResetAnswers clears the table.
struct SetAnswerRecord {
    SInt32 response = 0;
    OSErr failure = noErr;
};

std::mutex gAnswersMutex;
std::map<OSType, SetAnswerRecord> gSetAnswers;

} // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    if (response == nullptr) return paramErr;
    {
        std::lock_guard lock(gAnswersMutex);
        auto set = gSetAnswers.find(selector);
        if (set != gSetAnswers.end()) {
            // A set failure wins over its response, and *response is left as the caller had it.
            if (set->second.failure != noErr) return set->second.failure;
            *response = set->second.response;
            return noErr;
        }
    }
    if (selector == gestaltQuickdrawTextFeatures) {
        // FreeType renders every glyph with coverage, so text is always antialiased.
        *response = gestaltAntialiasedTextMask;
        return noErr;
    }
    if (selector == gestaltQuickTimeVersion) {
        *response = kQuickTimeVersion;
        return noErr;
    }
    if (selector == gestaltSystemVersion) {
        *response = kSystemVersion;
        return noErr;
    }
    // The constant is a bit number, so it is shifted into a mask.
    if (selector == gestaltContextualMenuAttr) {
        *response = SInt32(1) << gestaltContextualMenuTrapAvailable;
        return noErr;
    }
    return gestaltUndefSelectorErr;
}

namespace toolbox::gestalt {

void SetAnswer(OSType selector, SInt32 response, OSErr failure) {
    std::lock_guard lock(gAnswersMutex);
    // Replaces an earlier answer for the same selector; response matters only when failure is
    // noErr.
    gSetAnswers[selector] = {response, failure};
}

void ResetAnswers() {
    std::lock_guard lock(gAnswersMutex);
    gSetAnswers.clear();
}

} // namespace toolbox::gestalt
