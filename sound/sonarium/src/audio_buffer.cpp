// Audio buffers over Platcore's relocatable memory.
#include "audio_buffer.h"

#include "result_codes.h"

long CAudioBuffer::SetSize(unsigned long n, short) {
    if (fHandle == nullptr) {
        fHandle = OS_Handle_Allocate(n, 0);
        if (fHandle == nullptr) return kEngineNoMemory;
    } else {
        if (n <= fSize) return 0;
        UnlockBuffer(0);
        OS_Handle grown = OS_Handle_Resize(fHandle, n);
        if (grown == nullptr) {
            // A failed grow leaves the old block as it was: keep it, locked again.
            LockBuffer(0);
            return kEngineNoMemory;
        }
        fHandle = grown;
    }
    fSize = n;
    LockBuffer(0);
    return 0;
}

void CAudioBuffer::LockBuffer(short) {
    if (fHandle == nullptr) return;
    fData = static_cast<unsigned char*>(OS_Handle_Lock(fHandle));
    fLocked = 1;
}

void CAudioBuffer::UnlockBuffer(short) {
    if (fHandle != nullptr) OS_Handle_Unlock(fHandle);
    fData = nullptr;
    fLocked = 0;
}

void CAudioBuffer::ReleaseBuffer(short) {
    UnlockBuffer(0);
    OS_Handle_Free(fHandle);
    fHandle = nullptr;
    fSize = 0;
}
