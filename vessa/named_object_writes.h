// Writing the fields of a host module's named objects from a native.
//
// A module's named objects (oPerformance...) live in the kernel heap, and the kernel lets
// only the machine that holds its writer lock change an object there. A native that keeps
// its state in such an object holds a KernelWriterHold around its writes: it takes the
// writer lock (re-entrantly, so also inside a KERNEL.Lock) when the object is permanent,
// and gives it back when it goes, also when a raise passes. Objects of a machine heap
// (copies, instances of classes) need no lock and get none. Only writes of immediate values
// (INTEGER, BOOLEAN) belong inside a hold: the writer also holds the kernel allocator's
// lock, so nothing may be allocated meanwhile.
#pragma once

#include "qel/heap.h"
#include "qel/kernel.h"

namespace vessa {

class KernelWriterHold {
  public:
    KernelWriterHold(qel::Machine* machine, qel::Value object) : machine_(machine) {
        bool permanent =
            qel::isHeapObject(object) && object.payload != 0 && qel::headerOf(object)->permanent != 0;
        if (permanent) {
            fqLockKernelWriter(machine);
            held_ = true;
        }
    }
    ~KernelWriterHold() {
        if (held_) fqUnlockKernelWriter(machine_);
    }
    KernelWriterHold(const KernelWriterHold&) = delete;
    KernelWriterHold& operator=(const KernelWriterHold&) = delete;

  private:
    qel::Machine* machine_;
    bool held_ = false;
};

} // namespace vessa
