// Entering qel from outside a native call: system event handlers, timers, dialog filters,
// engine callbacks and the native test harness.
//
// Such code runs on the main machine's thread, with no frame of its own. A CallbackFrame
// pushes the three call slots (INTEGER 0, NONE self, NONE result), makes a CallFrame of
// them current and sets its module: by default the module of the host or plug-in that
// includes this header (its stub's qelPeek),
// so its Q_ constants resolve, or any loaded module the caller names (a plug-in's,
// found by name), so that module's constants do. `run` links an error handler around the
// work: a raise inside ends the work, restores stack and frame, and comes back as its code
// for the caller to report or drop. The destructor pops the frame.
#pragma once

#include <cstdint>
#include <utility>

#include "qel/errors.h"
#include "qel/module.h"

// Binds the current frame to the module of the code that includes this header: each host
// and each plug-in defines its own in its module stub.
void qelPeek(qel::Machine* machine);

namespace vessa {

class CallbackFrame {
  public:
    // A frame of this host's module on machine.
    explicit CallbackFrame(qel::Machine* machine) : machine_(machine) {
        fqPushCallbackFrame(machine_, &frame_);
        qelPeek(machine_);
    }
    // A frame of the given loaded module.
    CallbackFrame(qel::Machine* machine, qel::ModuleRecord* module) : machine_(machine) {
        fqPushCallbackFrame(machine_, &frame_);
        frame_.module = module;
    }
    ~CallbackFrame() { fqPopCallbackFrame(machine_, &frame_); }
    CallbackFrame(const CallbackFrame&) = delete;
    CallbackFrame& operator=(const CallbackFrame&) = delete;

    // Runs work() under a handler; answers 0, or the code a raise inside carried.
    template <typename Work> int32_t run(Work&& work) {
        int32_t raised = 0;
        qel::fqProtect(machine_, std::forward<Work>(work), [&](int32_t code) {
            raised = code;
            machine_->error = 0;
        });
        return raised;
    }

    qel::Machine* machine() const { return machine_; }
    // Call slot k of the frame (0 result, 1 self, 2 count): where work keeps heap objects
    // that must survive a collection.
    qel::Value& slot(int k) { return frame_.slots[k]; }

  private:
    qel::Machine* machine_;
    qel::CallFrame frame_{};
};

} // namespace vessa
