// RunChannelNative and RunChannelNativeRecovering (see channel_call.h).
#pragma once

#include <utility>

#include "qel/errors.h"
#include "qel/sends.h"

namespace chime {

// As RunChannelNative, but a raise goes to recover(code) once the context is back (a
// failing restore is raised instead); recover may answer or raise.
template <typename Work, typename Recover>
void RunChannelNativeRecovering(qel::Machine* machine, const qel::Value* noChannel, Work&& work,
                                Recover&& recover) {
    ChannelCall call(machine);
    qel::fqProtect(
        machine,
        [&] {
            if (!call.open()) {
                if (noChannel != nullptr) qel::fqAnswer(machine, *noChannel);
                return;
            }
            std::forward<Work>(work)(call);
            call.restore();
        },
        [&](int32_t code) {
            call.restore();
            std::forward<Recover>(recover)(code);
        });
}

template <typename Work>
void RunChannelNative(qel::Machine* machine, const qel::Value* noChannel, Work&& work) {
    RunChannelNativeRecovering(machine, noChannel, std::forward<Work>(work),
                               [machine](int32_t code) { fqJump(machine, code); });
}

} // namespace chime
