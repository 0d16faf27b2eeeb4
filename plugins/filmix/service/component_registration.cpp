// REGISTERCOMPONENT (authoring build): the file kinds an importer component names, sent to
// the host's opener list one REGISTER(opener, MIME type, file type, extension) at a time.
#if OSTREL_AUTHORING

#include <toolbox/atom_containers.h>
#include <toolbox/components.h>
#include <toolbox/graphics_importers.h>
#include <toolbox/owned.h>
#include <vessa/host_kinds.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace vessa;

namespace {

// Sends the list (argument 1) REGISTER(opener, mime, fileType, extension).
void Register(qel::Machine* machine, qel::Value mime, qel::Value fileType, qel::Value extension) {
    // Arguments are read only now: making a STRING may have moved them.
    qel::fqSend(machine, Q_REGISTER, argumentAt(machine, 1),
                {argumentAt(machine, 2), mime, fileType, extension});
}

// A new STRING of text.
qel::Value StringOf(qel::Machine* machine, std::string_view text) {
    fqFromString(machine, text.data(), static_cast<int32_t>(text.size()));
    return machine->accumulator;
}

// The text of each atom of a type in the list, at most 255 bytes; atoms that cannot be
// read are skipped.
template <typename Visit> void EachText(QTAtomContainer list, QTAtomType type, Visit visit) {
    const SInt16 count = QTCountChildrenOfType(list, kParentAtomIsContainer, type);
    for (SInt16 index = 1; index <= count; ++index) {
        const QTAtom atom = QTFindChildByIndex(list, kParentAtomIsContainer, type, index, nullptr);
        SInt32 size = 0;
        Ptr data = nullptr;
        if (atom == 0 || QTGetAtomDataPtr(list, atom, &size, &data) != noErr) continue;
        visit(std::string_view(data, static_cast<std::size_t>(std::min<SInt32>(size, 255))));
    }
}

} // namespace

QEL_NATIVE(cQTStuffRegisterComponent) {
    const qel::Value handle = qel::fqArgument(machine, 3, qel::kTagHandle);
    auto* component = static_cast<Component>(fqLookupHandle(machine, handle.payload, kComponentKind));
    answerNone(machine);
    OwnedComponent instance(OpenComponent(component));
    if (instance == nullptr) return;

    ComponentDescription description;
    if (GetComponentInfo(component, &description) == noErr)
        Register(machine, gqVoid, qel::makeInteger(static_cast<int32_t>(description.componentSubType)),
                 gqVoid);

    QTAtomContainer made = nullptr;
    OSErr status = paramErr;
    if (description.componentType == GraphicsImporterComponentType)
        status = GraphicsImportGetMIMETypeList(instance.get(), &made);
    else if (description.componentType == MovieImportType)
        status = MovieImportGetMIMETypeList(instance.get(), &made);
    if (status != noErr) return;
    OwnedAtomContainer list(made);

    EachText(list.get(), kMimeInfoMimeTypeTag,
             [&](std::string_view mime) { Register(machine, StringOf(machine, mime), gqVoid, gqVoid); });
    EachText(list.get(), kMimeInfoFileExtensionTag, [&](std::string_view extensions) {
        // Every comma-separated piece in order, an empty piece as an empty STRING.
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = extensions.find(',', start);
            const std::string_view piece =
                extensions.substr(start, comma == std::string_view::npos ? comma : comma - start);
            Register(machine, gqVoid, gqVoid, StringOf(machine, piece));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    });
}

#endif
