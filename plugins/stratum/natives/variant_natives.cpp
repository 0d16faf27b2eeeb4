// Loading and freeing a variant's layered picture: CREATE reads a Photoshop document or a
// TARN file from a byte buffer and appends its layers, DELETE frees it.
#include <vessa/host_kinds.h>

#include "layers/layer_collection.h"
#include "native_support.h"
#include "natives/layer_objects.h"
#include "natives/region_alert.h"
#include "natives/variant_access.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "readers/psd_reader.h"
#include "readers/tarn_reader.h"

using namespace stratum;
using namespace stratum::natives;

namespace {

// The bytes of the data POINTER: a live byte buffer (the memory loaders' kind) holding at
// least length bytes, length not negative; anything else raises kRuntimeFailure before a
// byte is read.
const void* DataBytes(qel::Machine* machine, qel::Value pointer, int32_t length) {
    if (pointer.payload == 0 || length < 0) fqJump(machine, qel::kRuntimeFailure);
    uint32_t size = 0;
    void* bytes = fqLookupBuffer(machine, pointer.payload, &size);
    if (static_cast<uint32_t>(length) > size) fqJump(machine, qel::kRuntimeFailure);
    return bytes;
}

// Whether hidden layers are dropped: the options object's fields set the readers' region
// default and alpha threshold too.
bool ReadOptions(qel::Machine* machine) {
    const qel::Value options = qel::fqFetch(machine, Q_OIMAGELAYEROPTIONS);
    qel::fqGetField(machine, options, Q_DOREGIONCALCULATE);
    fqVerify(machine, qel::kTagBoolean);
    gImageLayer_AlwaysCreateRegion = machine->accumulator.payload != 0 ? 1 : 0;
    qel::fqGetField(machine, qel::fqFetch(machine, Q_OIMAGELAYEROPTIONS), Q_REMOVEINVISIBLE);
    fqVerify(machine, qel::kTagBoolean);
    const bool removeInvisible = machine->accumulator.payload != 0;
    const int32_t alpha =
        vessa::integerField(machine, qel::fqFetch(machine, Q_OIMAGELAYEROPTIONS), Q_USEALPHA);
    gImageLayer_AlphaValue = static_cast<UInt8>(alpha & 0xFF);
    return removeInvisible;
}

// Registers the collection and stores it in the variant's DATA as a POINTER; on a raise
// the collection is freed and the raise goes on.
void StoreCollection(qel::Machine* machine, LayerCollection* collection) {
    qel::fqProtect(
        machine, [&] { vessa::storePointerField(machine, Q_DATA, vessa::kLayerCollectionKind, collection); },
        [&](int32_t code) {
            ImageLayer_Collection_Free(collection);
            fqJump(machine, code);
        });
}

} // namespace

// CREATE(data, length, drawNow): the Photoshop reader first (pictures uncompressed), then
// the TARN reader; false when neither takes the data. What DATA held before is not looked
// at: qel sends DELETE first.
QEL_NATIVE(cImageLayerVariantCreate) {
    const qel::Value data = qel::fqArgument(machine, 1, qel::kTagPointer);
    const int32_t length = vessa::integerArgument(machine, 2);
    const void* bytes = DataBytes(machine, data, length);
    const bool removeInvisible = ReadOptions(machine);
    gQContext = machine;
    InstallRegionAlert();

    LayerCollection* collection = ImageLayer_ReadPSDFile(bytes, length, 0, removeInvisible ? 1 : 0);
    if (collection == nullptr) {
        const bool drawNow = vessa::booleanArgument(machine, 3);
        collection = ImageLayer_ReadTARNFile(bytes, length, drawNow);
    }
    if (collection == nullptr) return vessa::answerBoolean(machine, false);

    StoreCollection(machine, collection);
    const qel::Value self = vessa::selfOf(machine);
    qel::fqPutField(machine, self, Q_FILEWIDTH, qel::makeInteger(collection->documentWidth));
    qel::fqPutField(machine, vessa::selfOf(machine), Q_FILEHEIGHT,
                    qel::makeInteger(collection->documentHeight));
    AppendLayerObjects(machine, *collection);
    vessa::answerBoolean(machine, true);
}

// DELETE: frees the collection and sets DATA to NONE; a null POINTER does nothing.
QEL_NATIVE(cImageLayerVariantDelete) {
    const qel::Value data = qel::fqGetField(machine, vessa::selfOf(machine), Q_DATA);
    fqVerify(machine, qel::kTagPointer);
    if (data.payload == 0) return vessa::answerNone(machine);
    auto* collection =
        static_cast<LayerCollection*>(fqLookupHandle(machine, data.payload, vessa::kLayerCollectionKind));
    fqReleaseHandle(machine, data.payload, vessa::kLayerCollectionKind);
    ImageLayer_Collection_Free(collection);
    qel::fqPutField(machine, vessa::selfOf(machine), Q_DATA, gqVoid);
    vessa::answerNone(machine);
}
