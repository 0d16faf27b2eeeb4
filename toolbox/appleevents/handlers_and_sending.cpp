// This process's handler table, AESend and the dispatch of an event to a handler.
#include "appleevents/descriptor_store.h"

#include <mutex>
#include <new>

namespace toolbox::appleevents {

namespace {

// One installed handler.
struct Handler {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    AEEventHandlerUPP procedure = nullptr;
    SRefCon refcon = nullptr;
    bool system = false;
};

// This process's handlers, application and system ones together.
struct HandlerTable {
    std::mutex mutex;
    std::vector<Handler> handlers;

    static HandlerTable& Shared() {
        static HandlerTable table;
        return table;
    }

    // The handler for an event: exact pair first, then a wildcard ID, a wildcard class, both;
    // application handlers before system ones.
    std::optional<Handler> Find(AEEventClass eventClass, AEEventID eventID) {
        std::lock_guard lock(mutex);
        const std::pair<AEEventClass, AEEventID> tries[] = {{eventClass, eventID},
                                                            {eventClass, typeWildCard},
                                                            {typeWildCard, eventID},
                                                            {typeWildCard, typeWildCard}};
        for (bool system : {false, true})
            for (const auto& [triedClass, triedID] : tries)
                for (const Handler& handler : handlers)
                    if (handler.system == system && handler.eventClass == triedClass &&
                        handler.eventID == triedID)
                        return handler;
        return std::nullopt;
    }
};

// Makes the reply event of a kAEWaitReply send, addressed back to this process.
OSErr MakeReply(const Descriptor& event, AppleEvent* reply) {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc address;
    if (OSErr status = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address); status != noErr)
        return status;
    OSErr status = AECreateAppleEvent(kCoreEventClass, kAEAnswer, &address, event.event->returnID,
                                      event.event->transactionID, reply);
    AEDisposeDesc(&address);
    return status;
}

} // namespace

// Runs this process's handler for the event.
OSErr DispatchToThisProcess(const AppleEvent* event, AppleEvent* reply) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(event, body); status != noErr) return status;
    if (body == nullptr || body->shape != Shape::Event) return errAENotAppleEvent;
    std::optional<Handler> handler =
        HandlerTable::Shared().Find(body->event->eventClass, body->event->eventID);
    if (!handler) return errAEEventNotHandled;
    return handler->procedure(event, reply, handler->refcon);
}

} // namespace toolbox::appleevents

using namespace toolbox::appleevents;

// Installs a handler, replacing the one of the same pair.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                            SRefCon refcon, Boolean isSysHandler) {
    if (handler == nullptr) return paramErr;
    HandlerTable& table = HandlerTable::Shared();
    std::lock_guard lock(table.mutex);
    for (Handler& installed : table.handlers) {
        if (installed.eventClass == eventClass && installed.eventID == eventID &&
            installed.system == isSysHandler) {
            installed.procedure = handler;
            installed.refcon = refcon;
            return noErr;
        }
    }
    try {
        table.handlers.push_back(Handler{eventClass, eventID, handler, refcon, isSysHandler});
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Removes the handler of a pair when it is the one given.
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler) {
    HandlerTable& table = HandlerTable::Shared();
    std::lock_guard lock(table.mutex);
    for (auto installed = table.handlers.begin(); installed != table.handlers.end(); ++installed) {
        if (installed->eventClass == eventClass && installed->eventID == eventID &&
            installed->system == isSysHandler && installed->procedure == handler) {
            table.handlers.erase(installed);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

// Delivers an event to its target.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority, SInt32,
             AEIdleUPP, AEFilterUPP) {
    AESendMode replyMode = sendMode & 0x03;
    if (replyMode == 0 || (replyMode == kAEWaitReply && reply == nullptr)) return paramErr;
    if (reply) AEInitializeDesc(reply);
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(event, body); status != noErr) return status;
    if (body == nullptr || body->shape != Shape::Event) return errAENotAppleEvent;
    toolbox::processes::KnownProcess target;
    if (OSErr status = TargetOf(*body, target); status != noErr) return status;
    if (target == toolbox::processes::KnownProcess::None) return procNotFound;
    if (target == toolbox::processes::KnownProcess::Current && replyMode != kAEWaitReply)
        return QueueForThisProcess(*body);

    // Handled now, on a copy as the receiver would get it: by the Finder stand-in, or by
    // this process when a reply is awaited.
    AppleEvent delivered, noReply;
    AEInitializeDesc(&noReply);
    if (OSErr status = AEDuplicateDesc(event, &delivered); status != noErr) return status;
    Descriptor* copy = nullptr;
    if (BodyOf(&delivered, copy) == noErr && copy != nullptr) MarkAllUnread(*copy);
    OSErr status = replyMode == kAEWaitReply ? MakeReply(*body, reply) : OSErr{noErr};
    if (status == noErr) {
        AppleEvent* answer = replyMode == kAEWaitReply ? reply : &noReply;
        OSErr result = target == toolbox::processes::KnownProcess::Finder
                           ? DispatchToFinder(&delivered, answer)
                           : DispatchToThisProcess(&delivered, answer);
        if (replyMode == kAEWaitReply && result != noErr) {
            SInt16 number = result;
            status = AEPutParamPtr(reply, keyErrorNumber, typeSInt16, &number, sizeof number);
        }
    }
    AEDisposeDesc(&noReply);
    AEDisposeDesc(&delivered);
    return status;
}
