// The layer objects CREATE appends (see layer_objects.h).
#include "natives/layer_objects.h"

#include <algorithm>
#include <vector>

#include "native_support.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/objects.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "regions/region_form.h"

namespace stratum::natives {

namespace {

// The BOOLEAN fields that report flag bits, in the order they are set.
struct FlagField {
    uint16_t field;
    UInt32 bit;
};
// The rows are put from top to bottom after the layer's regions have been sent. A further state
// bit needs just one more row here, while the visible and locked bits are put separately in
// FillLayerObject.
constexpr FlagField kStateFields[] = {
    {Q_NOIMAGEDATA, kLayerNoImage},
    {Q_NOREGIONDATA, kLayerNoRegion},
    {Q_DISABLED, kLayerSetDisabled},
    {Q_ADVANCEDBUTTON, kLayerButton},
    {Q_BUTTON_DISABLED, kLayerButtonDisabled},
    {Q_BUTTON_ENABLED, kLayerButtonEnabled},
    {Q_BUTTON_ROLLOVER, kLayerButtonRollover},
    {Q_BUTTON_PRESSED, kLayerButtonPressed},
    {Q_BUTTON_TOGGLE, kLayerToggle},
    {Q_BUTTON_TOGGLE_DISABLED, kLayerToggleDisabled},
    {Q_BUTTON_TOGGLE_ENABLED, kLayerToggleEnabled},
    {Q_BUTTON_TOGGLE_ROLLOVER, kLayerToggleRollover},
    {Q_BUTTON_TOGGLE_PRESSED, kLayerTogglePressed},
};

// A new INTEGERS holding region's integer form (cRegion's COORDINATES form), in *slot.
void RegionFormInto(qel::Machine* machine, RgnHandle region, qel::Value* slot) {
    // The form is encoded into native memory first, because its length is needed for RESIZE and an
    // encoding error then raises before an object is created.
    std::vector<int32_t> form;
    if (OSErr status = vessa::regions::EncodeRegionForm(region, form); status != noErr)
        fqJump(machine, status);
    // What RESIZE answers goes into the slot, not the value it was sent to, so the rest of the
    // function works on *slot alone.
    const qel::Value empty = qel::fqCreate(machine, Q_INTEGERS);
    *slot = qel::fqSend(machine, Q_RESIZE, empty, {qel::makeInteger(int32_t(form.size()))});
    vessa::LockedVector locked(machine, *slot);
    // The copy below has no bound of its own. This check stops it from writing past the end if
    // RESIZE answered with a different length.
    if (locked.elements().size() != form.size()) fqJump(machine, qel::kRuntimeFailure);
    std::copy(form.begin(), form.end(), locked.elements().begin());
}

// Fills the layer object in *layer from record, number its place in display order.
void FillLayerObject(qel::Machine* machine, const LayerRecord& record, int32_t number, qel::Value* layer,
                     qel::Value* form) {
    // The layer is read from its slot again at each put, so no copy of the value is held across
    // calls that may move the object.
    auto put = [&](uint16_t field, qel::Value value) { qel::fqPutField(machine, *layer, field, value); };
    put(Q_VARIANT, vessa::selfOf(machine));
    put(Q_LAYERINDEX, qel::makeInteger(number));
    put(Q_X, qel::makeInteger(record.x));
    put(Q_Y, qel::makeInteger(record.y));
    put(Q_WIDTH, qel::makeInteger(record.width));
    put(Q_HEIGHT, qel::makeInteger(record.height));
    put(Q_VISIBLE, qel::makeBoolean((record.flags & kLayerVisible) != 0));
    put(Q_EDITINGLOCKED, qel::makeBoolean((record.flags & kLayerLocked) != 0));
    put(Q_OPACITY, qel::makeInteger(record.opacity));
    // The name's bytes as stored (UTF-8 from our readers), whatever they hold.
    fqFromString(machine, reinterpret_cast<const char*>(record.name + 1), record.name[0]);
    // fqFromString leaves the new string in the accumulator, so it must be stored before another
    // call replaces it.
    put(Q_NAME, machine->accumulator);

    const struct {
        RgnHandle region;
        uint16_t message;
    } regions[] = {{record.region, Q_SETREGION},
                   {record.buttonRegion, Q_SETBUTTONREGION},
                   {record.toggleRegion, Q_SETBUTTONTOGGLEREGION}};
    for (const auto& each : regions) {
        // A layer without this region gets no message at all, rather than one with an empty form.
        if (each.region == nullptr) continue;
        // The form travels in the caller's rooted slot, which keeps it reachable while the send
        // below runs.
        RegionFormInto(machine, each.region, form);
        qel::fqSend(machine, each.message, *layer, {*form});
        *form = qel::Value{};
    }

    // Clear bits are put as false too, so none of these fields is left at the value the object was
    // created with.
    for (const FlagField& each : kStateFields)
        put(each.field, qel::makeBoolean((record.flags & each.bit) != 0));
}

} // namespace

void AppendLayerObjects(qel::Machine* machine, const LayerCollection& collection) {
    // Two rooted slots: the layer object being made and a region form on its way.
    qel::Value* slots = fqUse(machine, 2);
    qel::Value* layer = &slots[0];
    qel::Value* form = &slots[1];
    // How many of the coming records still belong to the last set. For a set with childCount 2
    // followed by A, B and C, the set is sent with false, A and B with true (2, then 1 left), and
    // C with false.
    int32_t membersLeft = 0;
    for (int32_t index = 0; index < collection.count; ++index) {
        const LayerRecord& record = collection.records[index];
        *layer = qel::fqCreate(machine, record.isSet ? Q_CLAYERINFOSET : Q_CLAYERINFO);
        // Numbers start at 1, so records[0] becomes layer 1, which LayerNumbered maps back to
        // index 0.
        FillLayerObject(machine, record, index + 1, layer, form);
        const bool inSet = membersLeft > 0;
        qel::fqSend(machine, Q_APPENDLAYER, vessa::selfOf(machine), {*layer, qel::makeBoolean(inSet)});
        if (inSet) --membersLeft;
        // A negative childCount counts as 0, so the record after such a set is sent with false.
        if (record.isSet) membersLeft = std::max<SInt32>(record.childCount, 0);
    }
    fqUse(machine, -2);
}

} // namespace stratum::natives
