// The URL input over the 'url ' data handler.
#include "web_input_handler.h"

#include "quicktime_format.h"
#include "result_codes.h"
#include "sound_output_handler.h"

#include <toolbox/memory.h>

#include <cstdint>
#include <cstring>

// Streams a URL into the input's buffers through asynchronous data handler calls. Opening steps
// fState forward until the size is known, and RetreiveFileSize then goes on to the header.
// ReadBuffer issues a read at once or, at interrupt time, parks it in fDeferredRead, where
// DoIdleTask or DoTimeSliceTask picks it up. DataHTask moves the transfers along, and
// WebReadCompletionRoutine ends each by waking the input or storing the error, after which no
// further read is issued while that error stands.
CSoundWebInputHandler::CSoundWebInputHandler(CSoundHandler* channel) : CSoundInputHandler(channel) {
    fState = kInputClosed;
    NoteError(AddTo_TimeSliceQueue());
    fCompletion = NewDataHCompletionUPP(&WebReadCompletionRoutine);
}

CSoundWebInputHandler::~CSoundWebInputHandler() {
    // Leaves the queue first, so that no time slice can reach a data handler that is being closed.
    RemoveFrom_TimeSliceQueue();
    CloseDataHandler();
}

namespace {

// The input as its data handler's reference constant. A long holds an address wherever a
// 'url ' data handler exists (64-bit Linux, 32-bit Windows); 64-bit Windows, whose long
// is narrower than an address, has no data handler, so no input there gets this far.
long RefConOf(CSoundWebInputHandler* input) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(input));
}

} // namespace

void CSoundWebInputHandler::WebReadCompletionRoutine(Ptr, long refCon, OSErr error) {
    auto* owner = reinterpret_cast<CSoundWebInputHandler*>(refCon)->fOwner;
    if (error == noErr) {
        owner->DoInterrupt(1);
    } else {
        OS_Debug_ReportError(error);
        owner->NoteError(error); // not woken: the channel's recovery reports it
    }
}

// Both members are nulled, so a second call, such as the destructor's after Close, does not give
// them back twice.
void CSoundWebInputHandler::CloseDataHandler() {
    if (fDataHandler != nullptr) {
        DataHCloseForRead(fDataHandler); // cancels: nothing is written after this
        CloseComponent(fDataHandler);
        fDataHandler = nullptr;
    }
    DisposeHandle(fDataRef);
    fDataRef = nullptr;
}

short CSoundWebInputHandler::FillAllBuffersBeforeStart() {
    return fStreamOption == kStreamKeepSeconds ? 1 : fFillAllBuffersBeforeStart;
}

long CSoundWebInputHandler::UserSends_Open() {
    // A repeated open makes no second data handler: it resumes at RetreiveFileSize, which answers
    // 0 while the size is still awaited.
    if (fState >= kInputOpening) return RetreiveFileSize();
    if (GetError() != 0) return GetError();
    CSoundInputHandler::UserSends_Open();
    fState = kInputOpening;
    // The terminating zero belongs to the data reference: a URL of 20 characters makes a handle of
    // 21 bytes.
    if (PtrToHand(fURL, &fDataRef, static_cast<Size>(std::strlen(fURL) + 1)) != noErr)
        return Failed(kEngineNoMemory);
    Component component = GetDataHandler(fDataRef, URLDataHandlerSubType, kDataHCanRead);
    if (component == nullptr) return Failed(Mavo_ErrNoDataHandler);
    OSErr result = OpenAComponent(component, &fDataHandler);
    if (result == noErr) result = static_cast<OSErr>(DataHSetDataRef(fDataHandler, fDataRef));
    if (result != noErr) return Failed(result);
    // Set before the size is asked for, because the completion may run at once and a later
    // assignment would undo its step.
    fState = kInputWaitingForSize;
    // Without the asynchronous call the size is fetched in place, and the state is advanced here
    // since no completion will do it.
    if (CallComponentCanDo(fDataHandler, kDataHGetFileSizeAsyncSelect) == 0) {
        result = static_cast<OSErr>(DataHOpenForRead(fDataHandler));
        if (result == noErr) result = static_cast<OSErr>(DataHGetFileSize64(fDataHandler, &fFileSize));
        if (result != noErr) return Failed(result);
        fState = kInputSizeKnown;
        DataHTask(fDataHandler);
        return RetreiveFileSize();
    }
    result = static_cast<OSErr>(DataHGetFileSizeAsync(fDataHandler, &fFileSize, fCompletion, RefConOf(this)));
    if (result != noErr) return Failed(result);
    DataHTask(fDataHandler);
    if (GetError() == 0) {
        DataHTask(fDataHandler);
        return RetreiveFileSize(); // waits in state 2: the completion moves it on
    }
    return GetError();
}

long CSoundWebInputHandler::RetreiveFileSize() {
    if (fState == kInputSizeKnown) {
        fState = kInputOpened;
        fStreamSize = static_cast<std::uint32_t>(fFileSize);
        return OpenHeader();
    }
    if (fState >= kInputOpened) return OpenHeader();
    return 0;
}

long CSoundWebInputHandler::ReadBuffer(CAudioBuffer* buffer, unsigned long position,
                                       unsigned long bufferOffset, unsigned long length) {
    if (AtInterruptTime()) {
        // There is one slot, so a later request replaces an unissued one. The arguments are
        // checked only when the read is issued.
        fDeferredRead = {buffer, 1, position, bufferOffset, length};
        fBufferBeingRead = buffer;
        return AddTo_IdleQueue();
    }
    // Emptied before issuing, so whichever of the idle and time-slice tasks comes second does not
    // issue the same read again.
    fDeferredRead = {};
    // Testing the offset first keeps the subtraction from wrapping: with fSize 4096 and
    // bufferOffset 4000, length may be at most 96.
    if (buffer == nullptr || buffer->fData == nullptr || bufferOffset > buffer->fSize ||
        length > buffer->fSize - bufferOffset)
        return Failed(kEngineBadArgument);
    fBufferBeingRead = buffer;
    buffer->fState = kBufferBeingRead;
    // The buffer stands for the stream from position, even when only its tail is read: position
    // 1000, bufferOffset 200 and length 800 give fDataLength 1000, fReadPosition 2000 and a read
    // starting at 1200.
    buffer->fSourceOffset = position;
    buffer->fDataLength = bufferOffset + length;
    fReadPosition = position + bufferOffset + length;
    if (GetError() != 0) return GetError();
    if (fDataHandler == nullptr) return Failed(dataHNotOpenErr);
    const SInt64 offset = static_cast<SInt64>(position) + static_cast<SInt64>(bufferOffset);
    const OSErr result =
        static_cast<OSErr>(DataHReadAsync(fDataHandler, reinterpret_cast<Ptr>(buffer->fData + bufferOffset),
                                          static_cast<UInt32>(length), &offset, fCompletion, RefConOf(this)));
    if (result != noErr) return Failed(result);
    DataHTask(fDataHandler);
    return 0;
}

long CSoundWebInputHandler::IssueDeferredRead() {
    // Copied because ReadBuffer clears fDeferredRead.
    const DeferredRead read = fDeferredRead;
    if (!read.flag) return 0;
    return ReadBuffer(read.buffer, read.position, read.bufferOffset, read.length);
}

long CSoundWebInputHandler::DoIdleTask() {
    if (fDeferredRead.flag) return Failed(IssueDeferredRead());
    return CSoundInputHandler::DoIdleTask();
}

long CSoundWebInputHandler::DoTimeSliceTask() {
    if (fDataHandler == nullptr || GetError() != 0) return 0;
    LockAtIdle();
    // The result is kept until the output and the lock are released, so a failed read skips
    // neither.
    long result = 0;
    if (fDeferredRead.flag) result = IssueDeferredRead();
    OutputHold hold;
    HoldOutput(hold);
    DataHTask(fDataHandler);
    ReleaseOutput(hold);
    UnlockAtIdle();
    return Failed(result);
}

void CSoundWebInputHandler::SettleOutstandingRead() {
    if (fDataHandler != nullptr && fBufferBeingRead != nullptr) DataHFinishData(fDataHandler, nullptr, true);
    fDeferredRead = {};
}

long CSoundWebInputHandler::FinishPlay() {
    const long result = CSoundInputHandler::FinishPlay();
    // Cleared after the base call, so a read parked during it is dropped too.
    fDeferredRead.flag = 0;
    return result;
}

long CSoundWebInputHandler::Close() {
    // Stays set while a close asked for at interrupt time waits in the idle queue.
    fDisabled = 1;
    if (AtInterruptTime()) {
        fState = kInputWaitingToClose;
        return AddTo_IdleQueue();
    }
    // Goes before StopReadingBuffers, so that no transfer is still writing into a buffer when
    // reading is stopped.
    CloseDataHandler();
    fDeferredRead = {};
    StopReadingBuffers();
    const long result = CSoundInputHandler::Close();
    fDisabled = 0;
    return result;
}
