// cRegion's integer form: DATATOCOORDINATES writes it from self's region into a new
// INTEGERS, COORDINATESTODATA makes a region from it (region_form.h has the format).

#include <algorithm>
#include <vector>

#include "host_stub.h"
#include "native_support.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/objects.h"
#include "qel/sends.h"
#include "regions/region_form.h"
#include "regions/region_objects.h"

using namespace vessa;
using namespace vessa::regions;

// DATATOCOORDINATES: COORDINATES := the integer form of self's region, also the answer.
// A region whose record exceeds 32767 bytes raises rgnOverflowErr and leaves COORDINATES
// as it was.
QEL_NATIVE(cRegionDataToCoordinates) {
    std::vector<int32_t> form;
    if (OSErr result = EncodeRegionForm(selfRegion(machine), form); result != noErr) fqJump(machine, result);

    // A zero-filled INTEGERS of the form's size, kept in the result slot across the sends.
    qel::Value empty = qel::fqCreate(machine, Q_INTEGERS);
    qel::Value vector = qel::fqSend(machine, Q_RESIZE, empty, {qel::makeInteger(int32_t(form.size()))});
    qel::fqAnswer(machine, vector);
    {
        LockedVector locked(machine, vector);
        if (locked.elements().size() != form.size()) fqJump(machine, qel::kRuntimeFailure);
        std::copy(form.begin(), form.end(), locked.elements().begin());
    }
    qel::fqPutField(machine, selfOf(machine), Q_COORDINATES, machine->frame->slots[qel::kSlotResult]);
    qel::fqAnswer(machine, machine->frame->slots[qel::kSlotResult]);
}

// COORDINATESTODATA: DATA := a new region made from the integer form in COORDINATES,
// which is also the answer. A swapped form is turned plain in the vector itself. A form
// that is no vector, empty, without the marker, with S out of range or a bad record
// raises kRuntimeFailure and changes nothing: neither DATA nor the vector.
QEL_NATIVE(cRegionCoordinatesToData) {
    qel::Value self = selfOf(machine);
    qel::fqAnswer(machine, qel::fqGetField(machine, self, Q_COORDINATES));
    OwnedRegion region = newRegion(machine);
    {
        qel::Value form = machine->frame->slots[qel::kSlotResult];
        LockedVector locked(machine, form);
        FormOrder order = FormOrder::Plain;
        if (DecodeRegionForm(locked.elements(), region.get(), order) != noErr)
            fqJump(machine, qel::kRuntimeFailure);
        if (order == FormOrder::Swapped) {
            fqTestHeap(machine, &form); // a kernel-heap form may change only under the writer lock
            SwapFormHalves(locked.elements());
        }
    }
    storeNewRegion(machine, std::move(region));
    qel::fqAnswer(machine, machine->frame->slots[qel::kSlotResult]);
}
