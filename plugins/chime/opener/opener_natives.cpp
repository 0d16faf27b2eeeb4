// The sound opener of the authoring build: announces the formats the installed sound
// importers read to the opener list, and votes for sound files.
//
// Neither native raises an error of its own: a component, atom or file that fails only
// leaves rows out or the vote at 0. What the list's REGISTER raises passes to the caller.
#ifdef OSTREL_AUTHORING

#include <toolbox/components.h>
#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/movies.h>
#include <toolbox/owned.h>

#include <string>
#include <string_view>

#include "media/importer_lookup.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

// Movie importers made by the sound manufacturer that carry a MIME list and import data
// references: both flags must be set.
constexpr UInt32 kSoundImporterFlags = canMovieImportDataReferences | hasMovieImportMIMEList; // 0x4800
// An atom's text: at most this many bytes, then a NUL.
constexpr SInt32 kAtomTextSize = 255;
// The vote for a file a sound importer reads: above every other opener's.
constexpr int32_t kSoundVote = 8;

// One row of the list: REGISTER(self, mime, fileType, extension). A null text is NONE;
// fileType 0 is NONE.
void Register(qel::Machine* machine, const char* mime, OSType fileType, const char* extension) {
    fqOverflow(machine, -6);
    if (extension != nullptr) {
        fqFromCString(machine, extension);
        *--machine->stack = machine->accumulator;
    } else {
        *--machine->stack = qel::makeValue(qel::kTagNone, 0);
    }
    *--machine->stack =
        fileType != 0 ? qel::makeInteger(static_cast<int32_t>(fileType)) : qel::makeValue(qel::kTagNone, 0);
    if (mime != nullptr) {
        fqFromCString(machine, mime);
        *--machine->stack = machine->accumulator;
    } else {
        *--machine->stack = qel::makeValue(qel::kTagNone, 0);
    }
    *--machine->stack = vessa::selfOf(machine);
    *--machine->stack = qel::makeInteger(4);
    *--machine->stack = vessa::argumentAt(machine, 1);
    fqCallID(machine, Q_REGISTER);
    fqOverflow(machine, 6);
    machine->stack += 6;
}

// Sends each atom text of type in the list, through row(text).
template <typename Row> void EachAtomText(QTAtomContainer list, QTAtomType type, Row&& row) {
    const SInt16 count = QTCountChildrenOfType(list, kParentAtomIsContainer, type);
    for (SInt16 index = 1; index <= count; ++index) {
        const QTAtom atom = QTFindChildByIndex(list, kParentAtomIsContainer, type, index, nullptr);
        if (atom == 0) continue;
        char text[kAtomTextSize + 1] = {};
        SInt32 copied = 0;
        if (QTCopyAtomDataToPtr(list, atom, true, kAtomTextSize, text, &copied) != noErr) continue;
        text[copied] = '\0';
        row(text);
    }
}

// Announces one importer component: its file type, its MIME types, and each piece of its
// comma-separated extension lists (an empty piece too).
void cQTRegisterComponent(qel::Machine* machine, Component component) {
    // The instance is closed on every way out, a raise of REGISTER included.
    OwnedComponent instance(OpenComponent(component));
    if (instance == nullptr) return;

    ComponentDescription description;
    if (GetComponentInfo(component, &description) != noErr) return;
    Register(machine, nullptr, description.componentSubType, nullptr);

    QTAtomContainer list = nullptr;
    ComponentResult listed = badComponentSelector;
    if (description.componentType == GraphicsImporterComponentType)
        listed = GraphicsImportGetMIMETypeList(instance.get(), &list);
    else if (description.componentType == MovieImportType)
        listed = MovieImportGetMIMETypeList(instance.get(), &list);
    if (listed != noErr || list == nullptr) return;
    OwnedAtomContainer owned(list);

    EachAtomText(list, kMimeInfoMimeTypeTag, [&](const char* mime) { Register(machine, mime, 0, nullptr); });
    EachAtomText(list, kMimeInfoFileExtensionTag, [&](const char* extensions) {
        std::string_view rest(extensions);
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string piece(rest.substr(0, comma));
            Register(machine, nullptr, 0, piece.c_str());
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    });
}

// Whether a sound importer would read the file at path (UTF-8, POSIX).
bool SoundImporterReads(const std::string& path) {
    FSSpec location;
    if (!vessa::LocationOfPath(path, location)) return false;
    const Component importer = vessa::MovieImporterForLocation(location);
    ComponentDescription description;
    return importer != nullptr && GetComponentInfo(importer, &description) == noErr &&
           description.componentManufacturer == kSoundImporterManufacturer;
}

} // namespace

QEL_NATIVE(oSoundOpener_Register) {
    const ComponentDescription looking{MovieImportType, 0, kSoundImporterManufacturer, kSoundImporterFlags,
                                       kSoundImporterFlags};
    for (Component component = FindNextComponent(nullptr, &looking); component != nullptr;
         component = FindNextComponent(component, &looking))
        cQTRegisterComponent(machine, component);
    Register(machine, nullptr, 0, "aiff");
}

QEL_NATIVE(oSoundOpener_Vote) {
    qel::fqAnswer(machine, qel::makeInteger(0));
    const std::string path = vessa::stringArgument(machine, 1);
    qel::fqAnswer(machine, qel::makeInteger(SoundImporterReads(path) ? kSoundVote : 0));
}

#endif
