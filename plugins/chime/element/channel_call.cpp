// The channel natives' common shape: channel look-up, context swap and parked errors.
#include "element/channel_call.h"

#include <vessa/host_kinds.h>

#include "engine/sound_engine.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/text.h"

namespace chime {

namespace {

// The innermost ChannelCall of this thread: machines run natives on their own threads.
// In static TLS, as the bundle is loaded with dlopen (no dynamic TLS block per thread).
thread_local ChannelCall* innermost __attribute__((tls_model("initial-exec"))) = nullptr;

qel::Value SoundDataOf(qel::Machine* machine) {
    return qel::fqGetField(machine, vessa::selfOf(machine), Q_SOUNDDATA);
}

} // namespace

// The result is put in the accumulator even when it is 0, so a native that succeeds answers 0; any
// other value is also raised as the error code.
void RaiseEngineResult(qel::Machine* machine, Mavo_Long result) {
    machine->accumulator = qel::makeInteger(result);
    if (result != 0) fqJump(machine, result);
}

// Calls nest as a linked stack: outer_ remembers the previous innermost call and the destructor
// puts it back, so objects must end in reverse order of construction.
ChannelCall::ChannelCall(qel::Machine* machine) : machine_(machine), outer_(innermost) {
    innermost = this;
}

// Only the string lock and the nesting are undone here; the context swap is left to restore(),
// which can raise.
ChannelCall::~ChannelCall() {
    unlockString();
    innermost = outer_;
}

char* ChannelCall::lockStringArgument(int n) {
    machine_->accumulator = vessa::argumentAt(machine_, n);
    char* text = fqLockString(machine_);
    // Set once the lock has been obtained, so unlockString() never releases a string that was not
    // locked. The single flag covers one string at a time.
    locked_ = true;
    return text;
}

void ChannelCall::unlockString() {
    if (!locked_) return;
    // Cleared first, so an explicit unlock followed by the destructor releases the string once.
    locked_ = false;
    fqUnlockString(machine_);
}

ChannelCall* ChannelCall::Innermost() {
    return innermost;
}

// Answers false, with no context swapped, when the object has no channel. Otherwise the machine
// becomes the channel's context and the former one is kept for restore().
bool ChannelCall::open() {
    if (SoundDataOf(machine_).tag == qel::kTagNone) return false;
    const qel::Value data = SoundDataOf(machine_);
    machine_->accumulator = data;
    fqVerify(machine_, qel::kTagPointer);
    void* object = fqLookupHandle(machine_, data.payload, vessa::kSoundChannelKind);
    id_ = data.payload;
    channel_ = static_cast<Mavo_SoundChannel>(reinterpret_cast<intptr_t>(object));
    void* saved = nullptr;
    RaiseEngineResult(machine_, Engine().GetYourContext(channel_, &saved));
    savedContext_ = saved;
    // Set between the two engine calls: savedContext_ is valid by now, and if setting the new
    // context raises, restore() still puts the old one back.
    swapped_ = true;
    RaiseEngineResult(machine_, Engine().SetYourContext(channel_, machine_));
    return true;
}

// The field is read afresh and compared with the id from open(), so a channel released or replaced
// during the call is noticed.
bool ChannelCall::stillHeld() const {
    const qel::Value data = SoundDataOf(machine_);
    return data.tag == qel::kTagPointer && data.payload == id_;
}

void ChannelCall::restore() {
    if (!swapped_) return;
    swapped_ = false;
    // When the object has let go of the channel, channel_ may no longer be valid, so its context
    // is left alone.
    if (!stillHeld()) return;
    RaiseEngineResult(machine_, Engine().SetYourContext(channel_, savedContext_));
}

void ChannelCall::park(int32_t code) {
    // The first error wins: after park(5) and park(9), 5 is raised.
    if (parked_) return;
    parked_ = true;
    parkedCode_ = code;
}

// A parked error goes before the engine's result: with 5 parked and a result of 3, 5 is raised and
// the 3 is dropped.
void ChannelCall::raiseParkedOr(Mavo_Long result) {
    if (parked_) {
        parked_ = false;
        fqJump(machine_, parkedCode_);
    }
    RaiseEngineResult(machine_, result);
}

} // namespace chime
