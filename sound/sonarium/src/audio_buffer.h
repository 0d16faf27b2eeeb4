// An audio buffer: relocatable memory from Platcore, kept locked while in use, with the
// offsets that say which of its bytes came from where in the stream and which to play.
#pragma once

#include "linked_list.h"

#include <platcore/os.h>

// What a buffer is for.
enum AudioBufferTypeT : long {
    kHeaderAudioBuffer = 0,     // a stream's header read (and room for extra header bytes)
    kPlayAudioBuffer = 1,       // one chunk of the stream
    kWholeStreamAudioBuffer = 3 // the whole stream at once
};

// Where a buffer is in its life (0 while free in the pool).
enum AudioBufferStateT : long {
    kBufferFree = 0,
    kBufferEmpty = 1,
    kBufferBeingRead = 2,
    kBufferFilled = 3,
    kBufferHandedToOutput = 4,
    kBufferPlayed = 5
};

class CAudioBuffer : public CDTLinkedList {
  public:
    explicit CAudioBuffer(long type) : fType(type) {}
    ~CAudioBuffer() override = default; // the pool releases the handle first

    // Makes the buffer hold at least n bytes, locked: allocates a handle when there is
    // none, else grows it (never shrinks). Answers 0, or kEngineNoMemory with the old
    // handle, data and size kept when the memory cannot be had.
    long SetSize(unsigned long n, short unused);
    // Locks the handle and keeps its data address.
    void LockBuffer(short unused);
    // Unlocks the handle; data becomes null.
    void UnlockBuffer(short unused);
    // Unlocks and frees the handle; the buffer then holds nothing.
    void ReleaseBuffer(short unused);

    OS_Handle fHandle = nullptr;     // the buffer's memory
    unsigned char* fData = nullptr;  // the locked handle's bytes; null while unlocked
    long fState = kBufferFree;       // AudioBufferStateT
    long fType;                      // AudioBufferTypeT
    unsigned long fSize = 0;         // bytes the handle holds
    unsigned long fPlayOffset = 0;   // first byte to play, relative to fData
    unsigned long fPlayLength = 0;   // bytes to play
    unsigned long fSourceOffset = 0; // stream position of fData's first byte
    unsigned long fDataLength = 0;   // bytes read into the buffer
    short fLocked = 0;               // the handle is locked
};
