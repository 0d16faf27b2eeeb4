// The Finder stand-in's side of Apple Events: what it does with the events sent to it
// (finder.h).
//
// Open documents ('aevt' 'odoc'): each file of the '----' list opens with the desktop's
// opener, one "xdg-open DOC" per document; with 'usin' (an application's file), the
// application opens them all at once, "APP DOC...". Both go through the program launcher
// as argument vectors. A launch that fails is noted on standard error, as the Finder
// would tell the user, and is the handler's result.
//
// Copy, move and delete ('core' 'clon', 'move', 'delo') work item by item
// (finder_items.h); each item's outcome goes to the recorder, a failure to standard
// error, and the first failure is the handler's result.
#include <toolbox/finder.h>
#include <toolbox/launcher.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "appleevents/descriptor_store.h"
#include "appleevents/finder_items.h"

namespace toolbox::finder {

namespace {
std::atomic<OutcomeRecorder*> installedRecorder{nullptr};
} // namespace

OutcomeRecorder::~OutcomeRecorder() = default;

void SetOutcomeRecorder(OutcomeRecorder* recorder) {
    installedRecorder.store(recorder, std::memory_order_release);
}

} // namespace toolbox::finder

namespace toolbox::appleevents {

namespace {

// The path of the file reference (or alias) that item index of a list stands for.
OSErr PathOfItem(const AEDescList* list, long index, std::string& path) {
    FSRef ref;
    OSErr status = AEGetNthPtr(list, index, typeFSRef, nullptr, nullptr, &ref, sizeof ref, nullptr);
    if (status != noErr) return status;
    return static_cast<OSErr>(files::PathFromRef(ref, path));
}

// The application path of 'usin', or an empty path when there is none.
OSErr ApplicationPath(const AppleEvent* event, std::string& path) {
    FSRef ref;
    Size size = 0;
    OSErr status = AEGetParamPtr(event, keyAEUsing, typeFSRef, nullptr, &ref, sizeof ref, &size);
    if (status == errAEDescNotFound) return noErr;
    if (status != noErr) return status;
    if (size != sizeof ref) return errAECorruptData;
    return static_cast<OSErr>(files::PathFromRef(ref, path));
}

// Launches one argument vector, noting a failure.
OSErr Launch(const std::vector<std::string>& arguments) {
    OSStatus status = processes::LaunchProgram(arguments);
    if (status != noErr)
        std::fprintf(stderr, "ostrel: the Finder could not run \"%s\" for \"%s\" (error %d)\n",
                     arguments[0].c_str(), arguments.back().c_str(), static_cast<int>(status));
    return static_cast<OSErr>(status);
}

// Opens the documents of an 'odoc' event.
OSErr OpenDocuments(const AppleEvent* event) {
    AEDescList documents;
    if (OSErr status = AEGetParamDesc(event, keyDirectObject, typeAEList, &documents); status != noErr)
        return status;
    std::vector<std::string> paths;
    std::string application;
    long count = 0;
    OSErr status = AECountItems(&documents, &count);
    for (long index = 1; status == noErr && index <= count; ++index) {
        std::string path;
        status = PathOfItem(&documents, index, path);
        if (status == noErr) paths.push_back(std::move(path));
    }
    AEDisposeDesc(&documents);
    if (status == noErr) status = ApplicationPath(event, application);
    if (status != noErr || paths.empty()) return status;

    if (!application.empty()) {
        std::vector<std::string> arguments{application};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        return Launch(arguments);
    }
    OSErr result = noErr;
    for (const std::string& path : paths)
        if (OSErr launched = Launch({"xdg-open", path}); result == noErr) result = launched;
    return result;
}

// The folder of 'insh', which must be a folder.
OSErr InsertionFolder(const AppleEvent* event, std::string& folder) {
    FSRef ref;
    Size size = 0;
    OSErr status = AEGetParamPtr(event, keyAEInsertHere, typeFSRef, nullptr, &ref, sizeof ref, &size);
    if (status != noErr) return status;
    if (size != sizeof ref) return errAECorruptData;
    if (OSStatus found = files::PathFromRef(ref, folder); found != noErr) return static_cast<OSErr>(found);
    struct stat item;
    if (stat(folder.c_str(), &item) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    return S_ISDIR(item.st_mode) ? OSErr{noErr} : OSErr{dirNFErr};
}

// Tells the recorder how an item went, and standard error when it failed.
void Report(const finder::Outcome& outcome, const std::string& folder) {
    if (finder::OutcomeRecorder* recorder = finder::installedRecorder.load(std::memory_order_acquire))
        recorder->Record(outcome);
    if (outcome.status == noErr) return;
    const char* verb = outcome.eventID == kAEClone ? "copy" : outcome.eventID == kAEMove ? "move" : "trash";
    std::fprintf(stderr, "ostrel: the Finder could not %s \"%s\"%s%s%s (error %d)\n", verb,
                 outcome.source.c_str(), folder.empty() ? "" : " into \"", folder.c_str(),
                 folder.empty() ? "" : "\"", static_cast<int>(outcome.status));
}

// Copies, moves or trashes each item of the '----' list.
OSErr WorkOnItems(const AppleEvent* event, AEEventID eventID) {
    std::string folder;
    if (eventID != kAEDelete) {
        if (OSErr status = InsertionFolder(event, folder); status != noErr) return status;
    }
    AEDescList items;
    if (OSErr status = AEGetParamDesc(event, keyDirectObject, typeAEList, &items); status != noErr)
        return status;
    long count = 0;
    OSErr result = AECountItems(&items, &count);
    for (long index = 1; index <= count; ++index) {
        finder::Outcome outcome;
        outcome.eventID = eventID;
        outcome.status = PathOfItem(&items, index, outcome.source);
        if (outcome.status == noErr)
            outcome.status = eventID == kAEClone  ? CopyItemInto(outcome.source, folder, outcome.destination)
                             : eventID == kAEMove ? MoveItemInto(outcome.source, folder, outcome.destination)
                                                  : TrashItem(outcome.source, outcome.destination);
        Report(outcome, folder);
        if (outcome.status != noErr && result == noErr) result = static_cast<OSErr>(outcome.status);
    }
    AEDisposeDesc(&items);
    return result;
}

} // namespace

// Carries out an event sent to the Finder.
OSErr DispatchToFinder(const AppleEvent* event, AppleEvent* /*reply*/) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(event, body); status != noErr) return status;
    if (body == nullptr || body->shape != Shape::Event) return errAENotAppleEvent;
    AEEventClass eventClass = body->event->eventClass;
    AEEventID eventID = body->event->eventID;
    try {
        if (eventClass == kCoreEventClass && eventID == kAEOpenDocuments) return OpenDocuments(event);
        if (eventClass == kAECoreSuite && (eventID == kAEClone || eventID == kAEMove || eventID == kAEDelete))
            return WorkOnItems(event, eventID);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return errAEEventNotHandled;
}

} // namespace toolbox::appleevents
