// The Finder stand-in's side of Apple Events: what it does with the events sent to it.
//
// Open documents ('aevt' 'odoc'): each file of the '----' list opens with the desktop's
// opener, one "xdg-open DOC" per document; with 'usin' (an application's file), the
// application opens them all at once, "APP DOC...". Both go through the program launcher
// as argument vectors. A launch that fails is noted on standard error, as the Finder
// would tell the user, and is the handler's result.
#include "appleevents/descriptor_store.h"

#include <toolbox/launcher.h>

#include <cstdio>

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

} // namespace

// Carries out an event sent to the Finder.
OSErr DispatchToFinder(const AppleEvent* event, AppleEvent* /*reply*/) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(event, body); status != noErr) return status;
    if (body == nullptr || body->shape != Shape::Event) return errAENotAppleEvent;
    try {
        if (body->event->eventClass == kCoreEventClass && body->event->eventID == kAEOpenDocuments)
            return OpenDocuments(event);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return errAEEventNotHandled;
}

} // namespace toolbox::appleevents
