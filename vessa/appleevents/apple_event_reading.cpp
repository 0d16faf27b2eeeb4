// Reading the Apple Events both hosts answer (apple_event_reading.h).
#include "apple_event_reading.h"

#include <toolbox/display.h>
#include <toolbox/owned.h>

#include "native_support.h"
#include "qel/errors.h"

namespace vessa {

void checkParameters(qel::Machine* machine, const AppleEvent* event) {
    DescType type = 0;
    AEKeyword missed = 0;
    Size size = 0;
    // The result reads backwards here: errAEDescNotFound is the good outcome, because the
    // attribute exists only while a required parameter is still unread.
    OSErr status =
        AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &type, &missed, sizeof missed, &size);
    if (status == errAEDescNotFound) return;
    // noErr means an unread keyword was found, so success of the call is turned into
    // errAEEventNotHandled; other failures keep their own code.
    fqJump(machine, status == noErr ? OSErr{errAEEventNotHandled} : status);
}

void forEachDocument(qel::Machine* machine, const AppleEvent* event,
                     const std::function<void(const FSRef& file, const std::string& path)>& document) {
    OwnedAEDesc list;
    checkStatus(machine, AEGetParamDesc(event, keyDirectObject, typeAEList, &list.desc));
    // This must follow the read of the direct object, which would otherwise count as missed
    // itself. It comes before the walk, so an event with unread parameters raises before any
    // document is handed out.
    checkParameters(machine, event);
    long count = 0;
    checkStatus(machine, AECountItems(&list.desc, &count));
    // Apple Event lists count from 1, so the last item is at index count; an empty list makes no
    // calls.
    for (long index = 1; index <= count; ++index) {
        FSRef file;
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        // Asking for typeFSRef lets the Apple Event Manager coerce items stored in another form,
        // such as aliases. An item that cannot be coerced raises here, after the earlier ones have
        // already gone to document.
        checkStatus(machine,
                    AEGetNthPtr(&list.desc, index, typeFSRef, &keyword, &type, &file, sizeof file, &size));
        std::string path;
        checkStatus(machine, toolbox::files::PathFromRef(file, path));
        document(file, path);
    }
}

namespace {

DisplayRecord readDisplay(qel::Machine* machine, const AERecord* state) {
    DisplayRecord display;
    DescType type = 0;
    Size size = 0;
    checkStatus(machine, AEGetKeyPtr(state, keyDeviceRect, typeQDRectangle, &type, &display.bounds,
                                     sizeof display.bounds, &size));
    checkStatus(machine, AEGetKeyPtr(state, keyDeviceFlags, typeSInt16, &type, &display.flags,
                                     sizeof display.flags, &size));
    return display;
}

} // namespace

void forEachDisplayChange(qel::Machine* machine, const AppleEvent* event,
                          const std::function<void(const DisplayChange&)>& change) {
    OwnedAEDesc displays;
    checkStatus(machine, AEGetParamDesc(event, keyDisplayList, typeAEList, &displays.desc));
    long count = 0;
    checkStatus(machine, AECountItems(&displays.desc, &count));
    for (long index = 1; index <= count; ++index) {
        OwnedAEDesc pair, before, after;
        AEKeyword keyword = 0;
        // Each list item is itself a list of two records, the old state first and the new state
        // second. The wildcard type takes them as they are, without coercion.
        checkStatus(machine, AEGetNthDesc(&displays.desc, index, typeWildCard, &keyword, &pair.desc));
        checkStatus(machine, AEGetNthDesc(&pair.desc, 1, typeWildCard, &keyword, &before.desc));
        checkStatus(machine, AEGetNthDesc(&pair.desc, 2, typeWildCard, &keyword, &after.desc));
        // Both records are read in full before change runs, so it is not called with half a pair.
        change({readDisplay(machine, &before.desc), readDisplay(machine, &after.desc)});
    }
}

Rect usableArea(const DisplayRecord& display) {
    Rect bounds = display.bounds;
    // Only the top edge moves: with a menu bar 22 high, a main screen from 0 to 768 becomes 22 to
    // 768.
    if ((display.flags & kDeviceFlagMainScreen) != 0)
        bounds.top = static_cast<SInt16>(bounds.top + GetMBarHeight());
    return bounds;
}

} // namespace vessa
