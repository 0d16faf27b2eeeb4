// File Manager, the parameter-block side: asynchronous reads of an open fork with a
// completion routine, and the classic calls on a fork's reference number (its length,
// closing it).
//
// PBReadAsync hands the read to one I/O thread and returns at once. When the read is
// done, the block's result and count are set and its completion routine is posted to the
// interrupt executor (interrupt_executor.h), where it runs like any completion: one at a
// time, after everything posted before it. Reads are done in the order they were asked
// for. A read that meets the end of the fork answers eofErr (-39) with the bytes it read.
//
// FSClose waits until every read asked of that fork has completed (its routine has run),
// so that no read writes into a buffer after the fork's owner closed it and let the
// buffer go. It must not be called from a completion routine of a read of the same fork.
#pragma once

#include <toolbox/files.h>

struct ParamBlockRec;
using ParmBlkPtr = ParamBlockRec*;
// A completion routine: runs on the interrupt executor with the finished block.
using IOCompletionProcPtr = void (*)(ParmBlkPtr paramBlock);
using IOCompletionUPP = IOCompletionProcPtr;

// The fields of a read.
struct IOParam {
    IOCompletionUPP ioCompletion = nullptr; // run when the read is done; may be null
    volatile OSErr ioResult = noErr;        // 1 while the read is under way, then its result
    FSIORefNum ioRefNum = 0;                // the open fork
    Ptr ioBuffer = nullptr;                 // where the bytes go
    long ioReqCount = 0;                    // bytes asked for
    long ioActCount = 0;                    // bytes read
    SInt16 ioPosMode = fsFromStart;         // only fsFromStart: ioPosOffset from the fork's start
    long ioPosOffset = 0;
};

struct ParamBlockRec {
    IOParam ioParam;
};

// The routine itself: nothing is allocated for it.
TOOLBOX_API IOCompletionUPP NewIOCompletionUPP(IOCompletionProcPtr routine);
TOOLBOX_API void DisposeIOCompletionUPP(IOCompletionUPP routine);

// Queues the read that the block describes; noErr when it was queued (the result comes
// in the block). An immediate error (rfNumErr for a fork that is not open, paramErr for a
// negative count or offset, a missing buffer or a position mode other than fsFromStart)
// is answered and put in ioResult, and the completion routine is not run.
TOOLBOX_API OSErr PBReadAsync(ParmBlkPtr paramBlock);
// The fork's length; a length beyond 32 bits answers paramErr.
TOOLBOX_API OSErr GetEOF(FSIORefNum refNum, long* logicalEOF);
// Waits for the fork's reads (see above), then closes it.
TOOLBOX_API OSErr FSClose(FSIORefNum refNum);

namespace toolbox::files {

// Watches the reads (tests check which bytes a reader asked for): observer(refNum,
// offset, count) runs on the I/O thread before each read; null stops watching.
using ReadObserver = void (*)(FSIORefNum refNum, long offset, long count);
TOOLBOX_API void SetReadObserver(ReadObserver observer);

} // namespace toolbox::files
