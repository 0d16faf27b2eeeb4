// Choosing graphics importers for layer pictures.
#include "readers/importer_choice.h"

#include <toolbox/movies.h>

#include <cstring>

namespace stratum {

namespace {

// An open instance of component when it accepts the data, else null.
GraphicsImportComponent OpenIfAccepting(Component component, Handle dataReference) {
    GraphicsImportComponent importer = OpenComponent(component);
    if (importer == nullptr) return nullptr;
    Boolean valid = false;
    // The data counts as accepted only when both calls succeed and validation sets valid. The
    // instance then goes back open, and the caller must close it.
    if (GraphicsImportSetDataReference(importer, dataReference, PointerDataHandlerSubType) == noErr &&
        GraphicsImportValidate(importer, &valid) == noErr && valid)
        return importer;
    CloseComponent(importer);
    return nullptr;
}

} // namespace

// Only the address and length go into the handle, not the bytes, so data must stay in place while
// anything reads through the reference. The caller disposes of the handle.
Handle NewPointerDataReference(const void* data, Size length) {
    Handle reference = NewHandleClear(sizeof(PointerDataRefRecord));
    if (reference == nullptr) return nullptr;
    PointerDataRefRecord record;
    record.data = const_cast<void*>(data);
    record.dataLength = length;
    std::memcpy(*reference, &record, sizeof record);
    return reference;
}

GraphicsImportComponent OpenAcceptingImporter(Handle dataReference, Component& remembered) {
    if (remembered != nullptr)
        if (GraphicsImportComponent importer = OpenIfAccepting(remembered, dataReference)) return importer;
    ComponentDescription looking;
    looking.componentType = GraphicsImporterComponentType;
    for (Component component = FindNextComponent(nullptr, &looking); component != nullptr;
         component = FindNextComponent(component, &looking)) {
        // It has already refused this data above, so opening it again would gain nothing.
        if (component == remembered) continue;
        if (GraphicsImportComponent importer = OpenIfAccepting(component, dataReference)) {
            // Replaced only on success: when no component accepts, the earlier choice stays and is
            // tried first on the next call.
            remembered = component;
            return importer;
        }
    }
    return nullptr;
}

} // namespace stratum
