// Targets, handler stacks and dispatch.
//
// A dispatch first copies the chain it will run (shared references to the handlers and
// targets) under the handlers' lock, then runs it with no lock held, so handlers may
// install and remove handlers, dispose windows, run nested loops or throw. A handler
// removed meanwhile is skipped (its record stays alive while the chain holds it).
#include "events/event_targets.h"

#include "controls/control_record.h"
#include "display/backend.h"
#include "events/event_queue.h"
#include "windows/window_events.h"
#include "windows/window_record.h"

#include <toolbox/quickdraw.h>
#include <toolbox/windows.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <map>
#include <mutex>
#include <vector>

struct EventHandlerObject {
    EventTargetObject* target = nullptr; // the target it is installed on
    EventHandlerUPP procedure = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types; // what it asked for
    std::atomic<bool> removed{false}; // set by RemoveEventHandler
};

// A target. Targets form a tree through their parents (a window's is the application), and an
// event passes on from a target to its parent: targets inside windows (controls, views) will
// hang under their window's target the same way.
struct EventTargetObject {
    WindowRecord* window = nullptr; // null for the application and the dispatcher
    toolbox::events::StandardHandler standard = toolbox::events::StandardHandler::None;
    std::vector<std::shared_ptr<EventHandlerObject>> handlers; // newest first
    std::shared_ptr<EventTargetObject> parent;                 // where events pass on; null at the top
    bool dispatcher = false;                                   // the event dispatcher target
};

// One link of a dispatch chain: a handler, or a target's standard handler.
struct ChainLink {
    std::shared_ptr<EventHandlerObject> handler; // null for a standard handler
    std::shared_ptr<EventTargetObject> target;   // the target the link belongs to
};

struct EventHandlerCallObject {
    const std::vector<ChainLink>* chain = nullptr;
    std::size_t next = 0; // the link after the calling one
    bool restRun = false; // CallNextEventHandler ran the rest
};

using namespace toolbox::events;

namespace {

struct TargetRegistry {
    std::mutex mutex;
    std::map<EventTargetRef, std::shared_ptr<EventTargetObject>> targets; // live targets
    EventTargetRef application = nullptr; // made with the registry, never removed
    EventTargetRef dispatcher = nullptr;

    TargetRegistry() {
        auto made = std::make_shared<EventTargetObject>();
        made->standard = StandardHandler::Application;
        application = made.get();
        targets[application] = std::move(made);
        made = std::make_shared<EventTargetObject>();
        made->dispatcher = true;
        dispatcher = made.get();
        targets[dispatcher] = std::move(made);
    }
};

TargetRegistry& Registry() {
    static TargetRegistry registry;
    return registry;
}

// Makes and registers a target.
EventTargetRef Register(std::shared_ptr<EventTargetObject> target) {
    std::lock_guard guard(Registry().mutex);
    EventTargetRef reference = target.get();
    Registry().targets[reference] = std::move(target);
    return reference;
}

// The live target of a reference. Caller holds the registry's mutex.
std::shared_ptr<EventTargetObject> Live(EventTargetRef target) {
    auto found = Registry().targets.find(target);
    return found == Registry().targets.end() ? nullptr : found->second;
}

EventTargetRef ApplicationTarget() {
    return Registry().application;
}

EventTargetRef DispatcherTarget() {
    return Registry().dispatcher;
}

bool Wants(const EventHandlerObject& handler, EventRef event) {
    return std::any_of(handler.types.begin(), handler.types.end(), [&](const EventTypeSpec& type) {
        return type.eventClass == event->eventClass && type.eventKind == event->kind;
    });
}

// Adds a target's handlers that want the event and its standard handler to the chain.
void AppendTarget(std::vector<ChainLink>& chain, const std::shared_ptr<EventTargetObject>& target,
                  EventRef event) {
    for (const auto& handler : target->handlers)
        if (!handler->removed && Wants(*handler, event)) chain.push_back(ChainLink{handler, target});
    if (target->standard != StandardHandler::None) chain.push_back(ChainLink{nullptr, target});
}

// The chain for an event sent to a target: the target's, then its parent's, up to the application's.
std::vector<ChainLink> BuildChain(EventTargetRef target, EventRef event) {
    std::vector<ChainLink> chain;
    std::lock_guard guard(Registry().mutex);
    for (std::shared_ptr<EventTargetObject> each = Live(target); each != nullptr; each = each->parent)
        AppendTarget(chain, each, event);
    return chain;
}

// The events being dispatched on this thread, innermost last.
thread_local std::vector<EventRef> dispatchedEvents;

// Keeps an event on the dispatched stack for a scope (also when a handler throws).
struct DispatchScope {
    explicit DispatchScope(EventRef event) { dispatchedEvents.push_back(event); }
    ~DispatchScope() { dispatchedEvents.pop_back(); }
};

// Runs one link. Handlers may call anything, run loops or wait for other threads: none of the
// toolbox's locks may be held around them.
OSStatus RunLink(const ChainLink& link, EventHandlerCallObject& call, EventRef event) {
    assert(!toolbox::display::DisplayLock::HeldByThisThread() &&
           "a handler called with the display lock held");
    if (link.handler != nullptr) return link.handler->procedure(&call, event, link.handler->userData);
    if (link.target->standard == StandardHandler::Window) {
        if (toolbox::windows::LiveWindowLocked(link.target->window) == nullptr) return eventNotHandledErr;
        return RunStandardWindowHandler(&call, event, link.target->window);
    }
    return RunStandardApplicationHandler(&call, event);
}

// Runs the chain from a link on until a handler handles the event.
OSStatus RunChain(const std::vector<ChainLink>& chain, std::size_t from, EventRef event) {
    for (std::size_t index = from; index < chain.size(); ++index) {
        const ChainLink& link = chain[index];
        if (link.handler != nullptr && link.handler->removed) continue;
        EventHandlerCallObject call{&chain, index + 1, false};
        OSStatus result = RunLink(link, call, event);
        if (call.restRun || result != eventNotHandledErr) return result;
    }
    return eventNotHandledErr;
}

// Checks a list of types.
bool ValidTypes(UInt32 count, const EventTypeSpec* list) {
    return count == 0 || list != nullptr;
}

} // namespace

namespace toolbox::events {

EventTargetRef MakeWindowTarget(WindowRecord* window, bool standardHandler) {
    auto made = std::make_shared<EventTargetObject>();
    made->window = window;
    made->standard = standardHandler ? StandardHandler::Window : StandardHandler::None;
    {
        std::lock_guard guard(Registry().mutex);
        made->parent = Live(ApplicationTarget());
    }
    return Register(std::move(made));
}

EventTargetRef MakeChildTarget(EventTargetRef parent) {
    auto made = std::make_shared<EventTargetObject>();
    {
        std::lock_guard guard(Registry().mutex);
        made->parent = Live(parent);
        if (made->parent == nullptr) return nullptr;
    }
    return Register(std::move(made));
}

void DisposeWindowTarget(EventTargetRef target) {
    std::shared_ptr<EventTargetObject> removed;
    std::lock_guard guard(Registry().mutex);
    auto found = Registry().targets.find(target);
    if (found == Registry().targets.end()) return;
    for (const auto& handler : found->second->handlers)
        handler->removed = true;
    removed = std::move(found->second); // destroyed after the lock is released
    Registry().targets.erase(found);
}

EventRef CurrentDispatchedEvent() {
    return dispatchedEvents.empty() ? nullptr : dispatchedEvents.back();
}

// Sends an event to a window's target.
OSStatus SendToWindow(WindowRecord* window, EventRef event) {
    EventTargetRef target = GetWindowEventTarget(window);
    if (target == nullptr) return errInvalidWindowRef;
    return SendEventToEventTarget(event, target);
}

OSStatus DispatchWindowUpdate(WindowRecord* window) {
    EventHolder update = MakeEvent(kEventClassWindow, kEventWindowUpdate);
    update.get()->target = window;
    SetParameter(update.get(), kEventParamDirectObject, typeWindowRef, window);
    return SendToWindow(window, update.get());
}

void DrawOwnUpdate(WindowRecord* own, WindowRecord* updated, const std::function<void()>& draw) {
    if (updated != own) {
        DispatchWindowUpdate(updated);
        return;
    }
    BeginUpdate(own);
    GrafPtr previous;
    GetPort(&previous);
    SetPort(GetWindowPort(own));
    draw();
    SetPort(previous);
    EndUpdate(own);
    QDFlushPortBuffer(GetWindowPort(own), nullptr);
}

} // namespace toolbox::events

EventTargetRef GetApplicationEventTarget() {
    return ApplicationTarget();
}

EventTargetRef GetEventDispatcherTarget() {
    return DispatcherTarget();
}

EventTargetRef GetWindowEventTarget(WindowRecord* window) {
    return toolbox::windows::WindowEventTarget(window);
}

// The active window's target, else the application's.
EventTargetRef GetUserFocusEventTarget() {
    WindowRef active = toolbox::windows::ActiveWindow();
    EventTargetRef target = active == nullptr ? nullptr : GetWindowEventTarget(active);
    return target != nullptr ? target : ApplicationTarget();
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP procedure, UInt32 count,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* handlerRef) {
    if (procedure == nullptr || !ValidTypes(count, list)) return paramErr;
    auto made = std::make_shared<EventHandlerObject>();
    made->procedure = procedure;
    made->userData = userData;
    made->types.assign(list, list + count);
    std::lock_guard guard(Registry().mutex);
    std::shared_ptr<EventTargetObject> live = Live(target);
    if (live == nullptr || live->dispatcher) return paramErr;
    made->target = live.get();
    live->handlers.insert(live->handlers.begin(), made);
    if (handlerRef != nullptr) *handlerRef = made.get();
    return noErr;
}

OSStatus InstallApplicationEventHandler(EventHandlerUPP procedure, UInt32 count, const EventTypeSpec* list,
                                        void* userData, EventHandlerRef* handlerRef) {
    return InstallEventHandler(ApplicationTarget(), procedure, count, list, userData, handlerRef);
}

OSStatus InstallWindowEventHandler(WindowRecord* window, EventHandlerUPP procedure, UInt32 count,
                                   const EventTypeSpec* list, void* userData, EventHandlerRef* handlerRef) {
    EventTargetRef target = GetWindowEventTarget(window);
    if (target == nullptr) return errInvalidWindowRef;
    return InstallEventHandler(target, procedure, count, list, userData, handlerRef);
}

OSStatus RemoveEventHandler(EventHandlerRef handlerRef) {
    std::shared_ptr<EventHandlerObject> removed;
    std::lock_guard guard(Registry().mutex);
    for (auto& [reference, target] : Registry().targets) {
        auto found = std::find_if(target->handlers.begin(), target->handlers.end(),
                                  [&](const auto& handler) { return handler.get() == handlerRef; });
        if (found == target->handlers.end()) continue;
        (*found)->removed = true;
        removed = std::move(*found);
        target->handlers.erase(found);
        return noErr;
    }
    return paramErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handlerRef, UInt32 count, const EventTypeSpec* list) {
    if (!ValidTypes(count, list)) return paramErr;
    std::lock_guard guard(Registry().mutex);
    for (auto& [reference, target] : Registry().targets)
        for (auto& handler : target->handlers)
            if (handler.get() == handlerRef) {
                handler->types.insert(handler->types.end(), list, list + count);
                return noErr;
            }
    return paramErr;
}

OSStatus InstallStandardEventHandler(EventTargetRef target) {
    std::lock_guard guard(Registry().mutex);
    std::shared_ptr<EventTargetObject> live = Live(target);
    if (live == nullptr || live->dispatcher) return paramErr;
    live->standard = live->window != nullptr ? StandardHandler::Window : StandardHandler::Application;
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
    if (callRef == nullptr || event == nullptr || callRef->chain == nullptr) return paramErr;
    if (callRef->restRun) return eventNotHandledErr; // the rest ran already
    callRef->restRun = true;
    return RunChain(*callRef->chain, callRef->next, event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
    if (event == nullptr || target == nullptr) return paramErr;
    if (target == DispatcherTarget()) return toolbox::events::RouteEvent(event);
    std::vector<ChainLink> chain = BuildChain(target, event);
    if (chain.empty()) return eventNotHandledErr;
    DispatchScope scope(event);
    return RunChain(chain, 0, event);
}

EventRef GetCurrentEvent() {
    return CurrentDispatchedEvent();
}

namespace toolbox::events {

// ---- The window events the Window Manager asks for (windows/window_events.h) ----

namespace {

void ForgetWindow(WindowRecord* window) {
    RemoveMatching([window](EventRef event) { return event->target == window; });
    toolbox::controls::ForgetWindowControls(window);
    DisposeWindowTarget(window->target);
}

void SetStandardHandler(WindowRecord* window, bool standardHandler) {
    EventTargetRef target = GetWindowEventTarget(window);
    std::lock_guard guard(Registry().mutex);
    if (std::shared_ptr<EventTargetObject> live = Live(target); live != nullptr)
        live->standard = standardHandler ? StandardHandler::Window : StandardHandler::None;
}

void QueueActivation(WindowRecord* window, bool active) {
    EventHolder event =
        MakeEvent(kEventClassWindow, active ? kEventWindowActivated : kEventWindowDeactivated);
    event.get()->target = window;
    WindowRef reference = window;
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, reference);
    Enqueue(event.get());
}

OSStatus AskRegion(WindowRecord* window, WindowRegionCode code, RgnHandle region) {
    EventHolder event = MakeEvent(kEventClassWindow, kEventWindowGetRegion);
    WindowRef reference = window;
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, reference);
    SetParameter(event.get(), kEventParamWindowRegionCode, typeWindowRegionCode, code);
    SetParameter(event.get(), kEventParamRgnHandle, typeQDRgnHandle, region);
    return SendToWindow(window, event.get());
}

OSStatus BoundsChange(WindowRecord* window, UInt32 kind, UInt32 attributes, const Rect& original,
                      Rect& current) {
    EventHolder event = MakeEvent(kEventClassWindow, kind);
    WindowRef reference = window;
    SetParameter(event.get(), kEventParamDirectObject, typeWindowRef, reference);
    SetParameter(event.get(), kEventParamAttributes, typeUInt32, attributes);
    SetParameter(event.get(), kEventParamOriginalBounds, typeQDRectangle, original);
    SetParameter(event.get(), kEventParamPreviousBounds, typeQDRectangle, original);
    SetParameter(event.get(), kEventParamCurrentBounds, typeQDRectangle, current);
    OSStatus status = SendToWindow(window, event.get());
    if (status == noErr) GetParameter(event.get(), kEventParamCurrentBounds, typeQDRectangle, current);
    return status;
}

// Installed while the program loads, before any window can be made.
const bool installedWithTargets = (InstallWindowEventHooks(), true);

} // namespace

void InstallWindowEventHooks() {
    windows::SetWindowEventHooks(windows::WindowEventHooks{
        .makeTarget = MakeWindowTarget,
        .forget = ForgetWindow,
        .queueActivation = QueueActivation,
        .askRegion = AskRegion,
        .boundsChange = BoundsChange,
        .setStandardHandler = SetStandardHandler,
    });
}

} // namespace toolbox::events
