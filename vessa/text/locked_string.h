// Direct access to a STRING's bytes for the length of a scope.
#pragma once

#include <cstddef>

#include "qel/heap.h"
#include "qel/machine.h"
#include "qel/text.h"

namespace vessa {

// The bytes of a STRING, locked for the guard's life: the machine collects nothing until
// the lock ends, so they stay where they are. Unlocked on every exit, raises included.
// Anything but a STRING raises kRuntimeFailure.
class LockedString {
  public:
    LockedString(qel::Machine* machine, qel::Value string) : machine_(machine) {
        machine_->accumulator = string;
        data_ = fqLockString(machine_);
        length_ = qel::headerOf(string)->dataSize - 1;
    }
    ~LockedString() { fqUnlockString(machine_); }
    LockedString(const LockedString&) = delete;
    LockedString& operator=(const LockedString&) = delete;

    char* data() const { return data_; }      // NUL-terminated
    size_t length() const { return length_; } // bytes before the terminating NUL

  private:
    qel::Machine* machine_;
    char* data_;
    size_t length_;
};

} // namespace vessa
