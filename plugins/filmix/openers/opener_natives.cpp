// The movie, image and panorama openers of the authoring build: REGISTER announces the
// file kinds the installed importers read to the host's opener list (through the service
// object's REGISTERCOMPONENT, one importer at a time, then the movie opener's fixed rows);
// VOTE answers how strongly the opener claims a file.
//
// Votes never raise for a file or QuickTime failure: each votes 0. A path that is not a
// STRING raises kRuntimeFailure. REGISTER raises only what REGISTERCOMPONENT or the
// list's REGISTER raise.
#include "plugin_stub.h"

#if OSTREL_AUTHORING

#include <toolbox/components.h>
#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>
#include <toolbox/owned.h>
#include <vessa/host_kinds.h>

#include <cstring>
#include <string>
#include <string_view>

#include "media/importer_lookup.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace vessa;

namespace {

// Votes.
constexpr int32_t kMovieVote = 1, kImageVote = 2, kPanoramaVote = 3;

// Walked movie importers carry a MIME list and import in place (0x4800 under 0x4800);
// walked graphics importers carry a MIME list (0x4000 under 0x4000).
constexpr UInt32 kMovieImporterFlags = hasMovieImportMIMEList | canMovieImportDataReferences;
constexpr UInt32 kGraphicsImporterFlags = hasMovieImportMIMEList;

// The movie opener's rows after the importers': MIME type, file type, extension (null or
// 0 for NONE).
struct FixedRow {
    const char* mime;
    OSType fileType;
    const char* extension;
};
constexpr FixedRow kMovieRows[] = {
    {"video/quicktime", MakeFourCharCode("MooV"), "mov"},
    {nullptr, 0, "avi"},
    {nullptr, 0, "mp4"},
    {nullptr, 0, "ac3"},
    {nullptr, MakeFourCharCode("SWFL"), "swf"},
};

// QuickTime VR movies name their kind in the movie's 'ctyp' user data.
constexpr OSType kControllerTypeItem = MakeFourCharCode("ctyp");
constexpr OSType kVRTypes[] = {MakeFourCharCode("qtvr"), MakeFourCharCode("STpn"), MakeFourCharCode("stna")};

// Sends gQTStuff REGISTERCOMPONENT(list, opener, component) for every component matching
// looking, in the Component Manager's order. The component's HANDLE lives for the send.
void RegisterEach(qel::Machine* machine, const ComponentDescription& looking) {
    for (Component component = FindNextComponent(nullptr, &looking); component != nullptr;
         component = FindNextComponent(component, &looking)) {
        const uint32_t id = fqRegisterHandle(machine, kComponentKind, component);
        qel::fqProtect(
            machine,
            [&] {
                const qel::Value service = qel::fqFetch(machine, Q_GQTSTUFF);
                qel::fqSend(machine, Q_REGISTERCOMPONENT, service,
                            {argumentAt(machine, 1), selfOf(machine), qel::makeValue(qel::kTagHandle, id)});
            },
            [&](int32_t code) {
                fqReleaseHandle(machine, id, kComponentKind);
                fqJump(machine, code);
            });
        fqReleaseHandle(machine, id, kComponentKind);
    }
}

// Sends the list (argument 1) REGISTER(opener, mime, fileType, extension) for a fixed row.
void RegisterRow(qel::Machine* machine, const FixedRow& row) {
    qel::Value mime = gqVoid, extension = gqVoid;
    if (row.mime != nullptr)
        mime = newString(machine, {reinterpret_cast<const uint8_t*>(row.mime), std::strlen(row.mime)});
    fqOverflow(machine, -1);
    *--machine->stack = mime; // kept where the collector sees it while the next STRING is made
    if (row.extension != nullptr)
        extension =
            newString(machine, {reinterpret_cast<const uint8_t*>(row.extension), std::strlen(row.extension)});
    mime = machine->stack[0];
    fqOverflow(machine, 1);
    machine->stack += 1;
    const qel::Value fileType =
        row.fileType != 0 ? qel::makeInteger(static_cast<int32_t>(row.fileType)) : gqVoid;
    qel::fqSend(machine, Q_REGISTER, argumentAt(machine, 1), {selfOf(machine), mime, fileType, extension});
}

// The location of the path argument (a STRING, else kRuntimeFailure); false when it
// names no existing item.
bool LocationOfPathArgument(qel::Machine* machine, FSSpec& location) {
    return vessa::LocationOfPath(stringArgument(machine, 1), location);
}

// Whether a movie importer reads the file (graphics importers not considered).
bool MovieImporterReads(const FSSpec& location) {
    return vessa::MovieImporterForLocation(location) != nullptr;
}

// Whether a graphics importer reads the file.
bool GraphicsImporterReads(const FSSpec& location) {
    ComponentInstance importer = nullptr;
    if (GetGraphicsImporterForFile(&location, &importer) != noErr || importer == nullptr) return false;
    CloseComponent(importer);
    return true;
}

// Whether the file is a movie whose 'ctyp' user data names a QuickTime VR kind.
bool IsVRMovie(const FSSpec& location) {
    SInt16 refNum = 0;
    if (OpenMovieFile(&location, &refNum, kMovieFileReadOnly) != noErr) return false;
    Movie movie = nullptr;
    const OSErr made = NewMovieFromFile(&movie, refNum, nullptr, nullptr, 0, nullptr);
    bool vr = false;
    if (made == noErr && movie != nullptr) {
        UserData userData = GetMovieUserData(movie);
        Handle item = NewHandle(0);
        if (userData != nullptr && item != nullptr &&
            GetUserDataItem(userData, item, kControllerTypeItem, 0) == noErr && GetHandleSize(item) >= 4) {
            const OSType type = ReadBigEndian32(reinterpret_cast<const unsigned char*>(*item));
            for (OSType kind : kVRTypes)
                vr = vr || type == kind;
        }
        DisposeHandle(item);
        DisposeMovie(movie);
    }
    CloseMovieFile(refNum);
    return vr;
}

// Answers a vote: 0 first, then `claims` decides between 0 and the vote.
template <typename Claims> void Vote(qel::Machine* machine, int32_t vote, Claims&& claims) {
    answerInteger(machine, 0);
    FSSpec location;
    if (!LocationOfPathArgument(machine, location)) return;
    if (claims(location)) answerInteger(machine, vote);
}

} // namespace

QEL_NATIVE(oQTMovieOpenerRegister) {
    for (OSType manufacturer : {MakeFourCharCode("vide"), MakeFourCharCode("MPEG")})
        RegisterEach(machine, ComponentDescription{MovieImportType, 0, manufacturer, kMovieImporterFlags,
                                                   kMovieImporterFlags});
    for (const FixedRow& row : kMovieRows)
        RegisterRow(machine, row);
    answerNone(machine);
}

QEL_NATIVE(oQTMovieOpenerVote) {
    Vote(machine, kMovieVote, MovieImporterReads);
}

QEL_NATIVE(oQTImageOpenerRegister) {
    RegisterEach(machine, ComponentDescription{GraphicsImporterComponentType, 0, 0, kGraphicsImporterFlags,
                                               kGraphicsImporterFlags});
    answerNone(machine);
}

QEL_NATIVE(oQTImageOpenerVote) {
    Vote(machine, kImageVote, GraphicsImporterReads);
}

QEL_NATIVE(oQTPanoramaOpenerVote) {
    Vote(machine, kPanoramaVote, IsVRMovie);
}

#endif
