// The shape every channel native of a sound element shares.
//
// A native reads the element's SoundData (a POINTER to a handle-table entry of kind
// vessa::kSoundChannelKind whose object is the Mavo_SoundChannel id), installs the calling
// machine as the channel's context for the engine calls it makes, so that the callbacks
// fired inside them find the element as self of the machine's current frame, and gives
// the former context back before it answers.
//
// Callbacks must not unwind through the engine: a callback catches an error of the qel
// side at its own boundary and parks it in the innermost ChannelCall of its thread (the
// first error of an engine call wins, code 0 included; later callbacks of that call send
// nothing). When the engine call returns, the ChannelCall raises the parked error ahead of
// the engine's result; its error path restores the context first.
//
// A handler may close the element's channel from inside a callback. The engine keeps the
// record alive until the outer call returns, but the id is dead: so before each engine call
// and before the restore, a ChannelCall checks that SoundData still holds its channel, and
// once it does not, it makes no further engine call on it.
#pragma once

#include <sonarium/mavo.h>

#include <cstdint>

#include "qel/machine.h"
#include "qel/value.h"

namespace chime {

class ChannelCall {
  public:
    explicit ChannelCall(qel::Machine* machine);
    ~ChannelCall();
    ChannelCall(const ChannelCall&) = delete;
    ChannelCall& operator=(const ChannelCall&) = delete;

    // Reads SoundData: false when it is NONE. Otherwise verifies the POINTER, looks the
    // channel up and makes the machine its context (each engine result raised).
    bool open();
    // Makes one engine call, unless the channel was closed under the native: the parked
    // error of a callback is raised first, then a non-zero result (left in the
    // accumulator as an INTEGER).
    template <typename Call> void engine(Call&& call) {
        if (!stillHeld()) return;
        const Mavo_Long result = call(channel_);
        raiseParkedOr(result);
    }
    // Gives the former context back (its failure raised), once; nothing when the channel
    // is no longer the element's.
    void restore();
    // Locks argument n, which must be a STRING, and answers its UTF-8 text; unlocked by
    // unlockString or, on any way out, by the destructor.
    char* lockStringArgument(int n);
    void unlockString();
    // Forgets the saved context: the channel is gone.
    void dropContext() { swapped_ = false; }
    // Whether the element's SoundData still holds this native's channel.
    bool stillHeld() const;

    Mavo_SoundChannel channel() const { return channel_; }
    uint32_t id() const { return id_; }
    qel::Machine* machine() const { return machine_; }

    // Where a callback on this thread parks an error: the innermost open ChannelCall.
    static ChannelCall* Innermost();
    // Whether an error of this native's current engine call is parked already.
    bool parked() const { return parked_; }
    // Keeps code unless an error is parked already.
    void park(int32_t code);

  private:
    void raiseParkedOr(Mavo_Long result);

    qel::Machine* machine_;
    ChannelCall* outer_; // the ChannelCall this one nests in on this thread
    Mavo_SoundChannel channel_ = kMavo_NoChannel;
    uint32_t id_ = 0; // SoundData's handle-table id
    void* savedContext_ = nullptr;
    bool swapped_ = false; // the machine is installed; savedContext_ is to go back
    bool locked_ = false;  // a STRING argument is locked
    bool parked_ = false;  // a callback parked parkedCode_
    int32_t parkedCode_ = 0;
};

// A non-zero engine result raised; the result is left in the accumulator either way.
void RaiseEngineResult(qel::Machine* machine, Mavo_Long result);

// Runs a channel native: work(call) when the element has a channel; otherwise answers
// noChannel (when given) and returns. A raise inside restores the context and passes on.
template <typename Work>
void RunChannelNative(qel::Machine* machine, const qel::Value* noChannel, Work&& work);

} // namespace chime

#include "element/channel_call_run.h"
