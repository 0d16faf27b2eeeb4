// The probe plug-in's natives, built for both its authoring and its playback module.

#include <cstring>

#include "native_support.h"
#include "plugin_stub.h"
#include "probe_handle.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

// MODULENAME: the name of the module the kernel bound this plug-in's stub to.
QEL_NATIVE(cProbeModuleName) {
    fqFromCString(machine, gqModule->name);
    qel::fqAnswer(machine, machine->accumulator);
}

// CALLTWICE(x): self.TWICE(x), an INTEGER.
QEL_NATIVE(cProbeCallTwice) {
    qel::Value x = qel::fqArgument(machine, 1, qel::kTagInteger);
    qel::Value self = machine->frame->slots[qel::kSlotSelf];
    qel::fqAnswer(machine, qel::fqSendFor(machine, qel::kTagInteger, Q_TWICE, self, {x}));
}

// HANDLEVALUE(h): the number of the probe object the host registered under h.
QEL_NATIVE(cProbeHandleValue) {
    qel::Value handle = qel::fqArgument(machine, 1, qel::kTagHandle);
    auto* object = static_cast<const ProbeObject*>(fqLookupHandle(machine, handle.payload, kProbeHandleKind));
    qel::fqAnswer(machine, qel::makeInteger(object->number));
}

// READFLAG(b): the three readings of BOOLEAN b (see probe.q).
QEL_NATIVE(cProbeReadFlag) {
    int32_t reading = vessa::booleanArgument(machine, 1) ? 1 : 0;
    if (vessa::booleanArgument(machine, 1, vessa::BooleanTruth::exactlyOne)) reading += 2;
    vessa::answerInteger(machine,
                         reading + 4 * static_cast<int32_t>(vessa::booleanPayloadArgument(machine, 1)));
}

#if OSTREL_AUTHORING
// AUTHORINGONLY: true.
QEL_NATIVE(cProbeAuthoringOnly) {
    qel::fqAnswer(machine, gqTrue);
}
#endif
