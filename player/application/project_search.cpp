// cRunApplication's LOCATEPROJECT: the first Apple Event (the files the player was opened
// with), then, when no project came with it, the first project file in the folder of the
// given path.

#include <toolbox/appleevents.h>
#include <toolbox/events.h>
#include <toolbox/files.h>
#include <toolbox/owned.h>

#include <dirent.h>

#include <string>

#include "host_stub.h"
#include "native_support.h"
#include "player_callbacks.h"
#include "project_files.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

// LOCATEPROJECT's argument is a text argument like any other: 1024 bytes or more raise.
constexpr std::size_t kArgumentLimit = 1024;

// Waits, without polling, for the first high-level event and dispatches it: the open
// application or open documents handler runs inside.
void dispatchFirstAppleEvent(qel::Machine* machine) {
    EventRecord event;
    while (!WaitNextEvent(highLevelEventMask, &event, UINT32_MAX, nullptr)) {
    }
    if (const OSErr result = AEProcessAppleEvent(&event); result != noErr)
        fqJump(machine, player::appleEventFailure(result));
}

void openFile(qel::Machine* machine, const std::string& path) {
    fqFromCString(machine, path.c_str());
    qel::fqAnswer(machine, machine->accumulator);
    qel::fqSend(machine, Q_OPENFILE, vessa::selfOf(machine), {machine->frame->slots[qel::kSlotResult]});
}

// A folder's entries by the POSIX calls, in the system's order; entries that open as
// folders ("." and ".." too) are passed over, aliases are not resolved.
void searchListedFolder(qel::Machine* machine, const std::string& folder) {
    OwnedDirectory listing(opendir(folder.c_str()));
    if (listing == nullptr) fqJump(machine, qel::kOutOfMemory);
    while (dirent* entry = readdir(listing.get())) {
        const std::string path = folder + "/" + entry->d_name;
        if (DIR* inner = opendir(path.c_str())) {
            closedir(inner);
            continue;
        }
        if (player::FilterExtension(path) == 0) {
            openFile(machine, path);
            return;
        }
    }
}

// A folder's direct contents through the catalog, aliases resolved; folders are passed
// over. A folder that cannot be iterated ends the search with nothing opened.
void searchCatalogFolder(qel::Machine* machine, const FSRef& folder) {
    FSIterator opened = nullptr;
    if (FSOpenIterator(&folder, kFSIterateFlat, &opened) != noErr) return;
    OwnedFSIterator iterator(opened);
    for (;;) {
        ItemCount count = 0;
        FSRef item;
        if (FSGetCatalogInfoBulk(iterator.get(), 1, &count, nullptr, kFSCatInfoNone, nullptr, &item, nullptr,
                                 nullptr) != noErr ||
            count != 1)
            return;
        Boolean isFolder = false, wasAliased = false;
        if (FSResolveAliasFile(&item, true, &isFolder, &wasAliased) != noErr) continue;
        std::string text;
        if (toolbox::files::PathFromRef(item, text) != noErr || isFolder) continue;
        if (player::FilterExtension(text) == 0) {
            openFile(machine, text);
            return;
        }
    }
}

} // namespace

// LOCATEPROJECT(path): see above. The folder searched is the one holding path.
QEL_NATIVE(cRunApplicationLocateProject) {
    dispatchFirstAppleEvent(machine);
    const qel::Value hasProject = qel::fqSend(machine, Q_HASPROJECT, vessa::selfOf(machine));
    fqVerify(machine, qel::kTagBoolean);
    if (hasProject.payload != 0) return;

    const std::string path = vessa::stringArgument(machine, 1);
    if (path.size() >= kArgumentLimit) fqJump(machine, qel::kRuntimeFailure);
    const std::size_t slash = path.rfind('/');
    const std::string folderWithSlash =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    FSRef folder{};
    FSPathMakeRef(reinterpret_cast<const UInt8*>(folderWithSlash.c_str()), &folder, nullptr);
    FSCatalogInfo catalog;
    vessa::checkStatus(machine, FSGetCatalogInfo(&folder, kFSCatInfoVolume, &catalog, nullptr));
    FSVolumeInfo volume;
    vessa::checkStatus(
        machine, FSGetVolumeInfo(catalog.volume, 0, nullptr, kFSVolInfoFSInfo, &volume, nullptr, nullptr));

    if (volume.filesystemID == kFSIDISO9660)
        searchListedFolder(machine, slash == std::string::npos ? std::string() : path.substr(0, slash));
    else
        searchCatalogFolder(machine, folder);
}
