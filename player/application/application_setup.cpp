// cRunApplication's INITIALIZEDATA and TERMINATEDATA: the Apple Event handlers, the
// application event handler, the 1/60 s timer and the menu bar.

#include <toolbox/memory.h>
#include <toolbox/menus.h>
#include <toolbox/resources.h>
#include <toolbox/types.h>

#include "native_support.h"
#include "player_handlers.h"
#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/native.h"

namespace {

// Connects the player to the system's events and takes the connection down again. Set-up installs
// the Apple Event handlers first, then the application event handler, the timer and the menu bar,
// and a failure raises and leaves the later steps undone. The references kept in these globals are
// what removal works from, with null meaning there is nothing to remove. TERMINATEDATA drops only
// the handler and the timer, while RemoveApplicationHandlers also takes out the Apple Event
// handlers.
EventHandlerUPP gRunApplicationEventHandlerUPP = nullptr;
EventHandlerRef gRunApplicationEventHandlerRef = nullptr;
EventLoopTimerUPP gRunApplicationEventLoopTimerUPP = nullptr;
EventLoopTimerRef gRunApplicationEventLoopTimerRef = nullptr;

constexpr SInt16 kMenuBarID = 128;
// Menus whose last two items the player does not offer.
constexpr MenuID kTrimmedMenus[] = {129, 130};

// The five Apple Event handlers, in the application's own table.
void installAppleEventHandlers(qel::Machine* machine) {
    // Pairs each event with its handler. The arrays RemoveApplicationHandlers walks repeat these
    // pairs, so an event added here must be added there too.
    const struct {
        AEEventID id;
        AEEventHandlerProcPtr handler;
    } handlers[] = {
        {kAEOpenApplication, player::HandleAEOpenApplication},
        {kAEOpenDocuments, player::HandleAEOpenDocuments},
        {kAEPrintDocuments, player::HandleAEPrintDocuments},
        {kAEQuitApplication, player::HandleAEQuitApplication},
        {kAEDisplayConfigurationNotice, player::HandleAEDisplayUpdate},
    };
    for (const auto& entry : handlers) {
        AEEventHandlerUPP procedure = NewAEEventHandlerUPP(entry.handler);
        if (procedure == nullptr) fqJump(machine, qel::kOutOfMemory);
        vessa::checkStatus(machine,
                           AEInstallEventHandler(kCoreEventClass, entry.id, procedure, nullptr, false));
    }
}

// MBAR 128 of the application's own resource file: a 16-bit count, then that many 16-bit
// menu IDs (big-endian).
void buildMenuBar(qel::Machine* machine) {
    Handle bar = Get1Resource(MakeFourCharCode("MBAR"), kMenuBarID);
    if (bar == nullptr) fqJump(machine, qel::kOutOfMemory);
    // The loop reads through a raw pointer into the block while GetMenu may allocate, so the
    // handle stays locked to keep the block from moving.
    HLock(bar);
    const Size size = GetHandleSize(bar);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*bar);
    const SInt16 count = size >= 2 ? ReadBigEndianSigned16(bytes) : 0;
    // Both the stated count and the real size bound the loop: with a count of 3 but only 6 bytes,
    // entries 0 and 1 are read and entry 2, which would need 8 bytes, is not. A negative count
    // reads nothing.
    for (SInt16 index = 0; index < count && 2 + 2 * (index + 1) <= size; ++index) {
        const MenuID id = ReadBigEndianSigned16(bytes + 2 + 2 * index);
        MenuRef menu = GetMenu(id);
        if (menu == nullptr) {
            // fqJump does not come back here, so the handle is unlocked first.
            HUnlock(bar);
            fqJump(machine, qel::kOutOfMemory);
        }
        for (MenuID trimmed : kTrimmedMenus) {
            if (id != trimmed) continue;
            // The count is taken once and the last item goes first, so the second index still
            // fits: of 7 items, item 7 is deleted and then item 6. A menu with a single item loses
            // just that one.
            const UInt16 items = CountMenuItems(menu);
            if (items >= 1) DeleteMenuItem(menu, items);
            if (items >= 2) DeleteMenuItem(menu, items - 1);
        }
        // Inserting before ID 0 appends the menu, so the bar keeps the order of the resource.
        InsertMenu(menu, 0);
    }
    HUnlock(bar);
    DrawMenuBar();
}

} // namespace

// INITIALIZEDATA: raises the code of the first step that fails; what was installed before
// it stays installed.
QEL_NATIVE(cRunApplicationInitializeData) {
    installAppleEventHandlers(machine);

    gRunApplicationEventHandlerUPP = NewEventHandlerUPP(player::cRunApplicationEventHandler);
    if (gRunApplicationEventHandlerUPP == nullptr) fqJump(machine, qel::kOutOfMemory);
    vessa::checkStatus(machine, InstallApplicationEventHandler(gRunApplicationEventHandlerUPP,
                                                               std::size(player::kApplicationEventTypes),
                                                               player::kApplicationEventTypes, nullptr,
                                                               &gRunApplicationEventHandlerRef));

    gRunApplicationEventLoopTimerUPP = NewEventLoopTimerUPP(player::cRunApplicationEventLoopTimer);
    if (gRunApplicationEventLoopTimerUPP == nullptr) fqJump(machine, qel::kOutOfMemory);
    // The first firing is due at once (delay 0), then one every 1/60 s.
    vessa::checkStatus(machine, InstallEventLoopTimer(GetMainEventLoop(), 0, 1.0 / 60.0,
                                                      gRunApplicationEventLoopTimerUPP, nullptr,
                                                      &gRunApplicationEventLoopTimerRef));

    buildMenuBar(machine);
}

namespace {

// Can be called repeatedly and after a set-up that stopped halfway: each part is skipped when null
// and set to null once removed. The timer is removed before its UPP is disposed, because the timer
// calls through it.
void removeHandlerAndTimer() {
    if (gRunApplicationEventHandlerRef != nullptr) {
        RemoveEventHandler(gRunApplicationEventHandlerRef);
        gRunApplicationEventHandlerRef = nullptr;
    }
    if (gRunApplicationEventLoopTimerRef != nullptr) {
        RemoveEventLoopTimer(gRunApplicationEventLoopTimerRef);
        gRunApplicationEventLoopTimerRef = nullptr;
    }
    if (gRunApplicationEventLoopTimerUPP != nullptr) {
        DisposeEventLoopTimerUPP(gRunApplicationEventLoopTimerUPP);
        gRunApplicationEventLoopTimerUPP = nullptr;
    }
}

// Parallel to kAppleEventHandlers: the same index must name the event and its handler.
const AEEventID kAppleEvents[] = {kAEOpenApplication, kAEOpenDocuments, kAEPrintDocuments, kAEQuitApplication,
                                  kAEDisplayConfigurationNotice};
const AEEventHandlerProcPtr kAppleEventHandlers[] = {
    player::HandleAEOpenApplication, player::HandleAEOpenDocuments, player::HandleAEPrintDocuments,
    player::HandleAEQuitApplication, player::HandleAEDisplayUpdate};

} // namespace

// TERMINATEDATA: the handler and the timer go; the Apple Event handlers stay.
QEL_NATIVE(cRunApplicationTerminateData) {
    removeHandlerAndTimer();
}

void player::RemoveApplicationHandlers() {
    removeHandlerAndTimer();
    // The final false selects the application's table, the one the handlers were installed in. The
    // status is not looked at, so one failed removal does not keep the others from being tried.
    for (std::size_t index = 0; index < std::size(kAppleEvents); ++index)
        AERemoveEventHandler(kCoreEventClass, kAppleEvents[index], kAppleEventHandlers[index], false);
}
