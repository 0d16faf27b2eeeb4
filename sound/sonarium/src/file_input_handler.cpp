// File and media-archive inputs over the File Manager's asynchronous reads.
#include "file_input_handler.h"

#include "local_file_open.h"
#include "result_codes.h"

#include <cstring>
#include <thread>

// ---- Reads ----

IOCompletionUPP CSoundFileInputHandler::ReadCompletionRoutine() {
    static const IOCompletionUPP routine = NewIOCompletionUPP(&MacOS_ReadCompletion);
    return routine;
}

void CSoundFileInputHandler::MacOS_ReadCompletion(ParmBlkPtr block) {
    // The completion receives only the parameter block, so the cast recovers the owner; block must
    // stay the first member of ReadBlock for this to work.
    CSoundFileInputHandler* owner = reinterpret_cast<ReadBlock*>(block)->owner;
    const OSErr result = block->ioParam.ioResult;
    if (result == noErr) {
        owner->DoInterrupt(1);
    } else {
        OS_Debug_ReportError(result);
        owner->NoteError(result);
    }
    // The last touch: once clear, the caller's thread may let go of the buffer or the input.
    owner->fReadInFlight.store(0);
}

long CSoundFileInputHandler::IssueRead(CAudioBuffer* buffer, unsigned long position,
                                       unsigned long bufferOffset, unsigned long length) {
    // Subtracting instead of adding keeps the test from overflowing. With fSize 1000 and
    // bufferOffset 600, a length of 400 passes and 401 is refused.
    if (buffer == nullptr || buffer->fData == nullptr || bufferOffset > buffer->fSize ||
        length > buffer->fSize - bufferOffset)
        return Failed(kEngineBadArgument);
    fBufferBeingRead = buffer;
    // fDataLength also counts the bytes ahead of bufferOffset, and position is where the buffer's
    // byte 0 belongs. For position 10000, bufferOffset 200 and length 800, the data length is
    // 1000, the read starts at 10200 and fReadPosition becomes 11000. All this is set before the
    // read is issued, because the completion may run before PBReadAsync returns.
    buffer->fDataLength = bufferOffset + length;
    buffer->fState = kBufferBeingRead;
    buffer->fSourceOffset = position;
    fReadPosition = position + bufferOffset + length;
    IOParam& io = fRead.block.ioParam;
    // One parameter block serves all reads of the input, so it may be refilled only when no read
    // is in flight.
    io = IOParam{};
    io.ioCompletion = ReadCompletionRoutine();
    io.ioRefNum = fForkRefNum;
    io.ioBuffer = reinterpret_cast<Ptr>(buffer->fData + bufferOffset);
    io.ioReqCount = static_cast<long>(length);
    io.ioPosMode = fsFromStart;
    io.ioPosOffset = static_cast<long>(position + bufferOffset);
    fRead.owner = this;
    // Raised before the call: if the completion cleared the flag first and it were raised
    // afterwards, SettleOutstandingRead would wait forever.
    fReadInFlight.store(1);
    const OSErr result = PBReadAsync(&fRead.block);
    if (result != noErr) fReadInFlight.store(0);
    return Failed(result);
}

long CSoundFileInputHandler::ReadBuffer(CAudioBuffer* buffer, unsigned long position,
                                        unsigned long bufferOffset, unsigned long length) {
    return IssueRead(buffer, position, bufferOffset, length);
}

// Spins until the flag is clear. Waiting at interrupt time could hold up the very completion it
// waits for, so Close tests AtInterruptTime before coming here.
void CSoundFileInputHandler::SettleOutstandingRead() {
    while (fReadInFlight.load() != 0)
        std::this_thread::yield();
}

// ---- File input ----

CSoundFileInputHandler::~CSoundFileInputHandler() {
    // A pending completion still uses this object and its fork, so neither may go before the read
    // ends.
    SettleOutstandingRead();
    if (fForkRefNum != 0) FSClose(fForkRefNum);
    if (fPathHandle != nullptr) {
        OS_Handle_Unlock(fPathHandle);
        OS_Handle_Free(fPathHandle);
    }
}

long CSoundFileInputHandler::AttachURL(const char* url, long option, unsigned long bufferSize,
                                       long bufferCount, unsigned long firstBufferSize,
                                       unsigned long atLeastSeconds, long hints, short openWhenPushed,
                                       short releasePlayedBuffers, short fillAll, long schedule,
                                       GrafPtr port) {
    if (GetError() != 0) return GetError();
    if (const long result = CSoundInputHandler::AttachURL(
            url, option, bufferSize, bufferCount, firstBufferSize, atLeastSeconds, hints, openWhenPushed,
            releasePlayedBuffers, fillAll, schedule, port);
        result != 0)
        return result;
    const std::size_t length = std::strlen(fURL);
    // Room for a length byte, the characters and a terminating zero: "abc" takes 5 bytes. The
    // handle stays locked until the destructor, because fPath points into its block.
    fPathHandle = OS_Handle_Allocate(length + 2, 0);
    if (fPathHandle == nullptr) return Failed(kEngineNoMemory);
    auto* bytes = static_cast<unsigned char*>(OS_Handle_Lock(fPathHandle));
    bytes[0] = static_cast<unsigned char>(length); // only the length byte is cut to 8 bits
    std::memcpy(bytes + 1, fURL, length + 1);
    fPath = reinterpret_cast<const char*>(bytes + 1);
    return 0;
}

long CSoundFileInputHandler::UserSends_Open() {
    if (GetError() != 0) return GetError();
    CSoundInputHandler::UserSends_Open();
    // An input already opened goes straight to OpenHeader, so the fork is not opened twice.
    if (fState < kInputOpened) {
        fState = kInputOpening;
        long size = 0;
        const OSErr result =
            OpenLocalFile(reinterpret_cast<const unsigned char*>(fPath) - 1, fForkRefNum, size);
        if (result != noErr) return Failed(result);
        fStreamSize = static_cast<unsigned long>(size);
        fState = kInputOpened;
    }
    return OpenHeader();
}

// The last step of Close in both classes. The read is settled before StopReadingBuffers, since
// until then its completion may still be working for the buffer being read.
long CSoundFileInputHandler::CloseReads() {
    SettleOutstandingRead();
    StopReadingBuffers();
    return CSoundInputHandler::Close();
}

long CSoundFileInputHandler::Close() {
    fDisabled = 1;
    // At interrupt time nothing is closed or waited for; the input records that it is waiting and
    // joins the idle queue.
    if (AtInterruptTime()) {
        fState = kInputWaitingToClose;
        return AddTo_IdleQueue();
    }
    SettleOutstandingRead();
    if (fForkRefNum != 0) {
        const OSErr result = FSClose(fForkRefNum);
        // Cleared so that the destructor does not close the fork again. An error from FSClose is
        // reported, but closing goes on.
        fForkRefNum = 0;
        if (result != noErr) OS_Debug_ReportError(result);
    }
    return CloseReads();
}

// ---- Media-archive input ----

long CSoundMediaDBInputHandler::AttachMediaDB(long refNum, long offset, long length, long option,
                                              unsigned long bufferSize, long bufferCount,
                                              unsigned long firstBufferSize, unsigned long atLeastSeconds,
                                              long hints, short openWhenPushed, short releasePlayedBuffers,
                                              short fillAll, long schedule) {
    fFileRefNum = refNum;
    fItemOffset = offset;
    fItemLength = length;
    if (GetError() != 0) return GetError();
    // Calls CSoundInputHandler directly, passing over the file class's version, so no path block
    // is built.
    return CSoundInputHandler::AttachURL("", option, bufferSize, bufferCount, firstBufferSize, atLeastSeconds,
                                         hints, openWhenPushed, releasePlayedBuffers, fillAll, schedule,
                                         nullptr);
}

// Runs before the file class's destructor, which calls FSClose on any fForkRefNum that is not 0.
CSoundMediaDBInputHandler::~CSoundMediaDBInputHandler() {
    SettleOutstandingRead();
    fForkRefNum = 0; // the caller's file: never closed here
}

long CSoundMediaDBInputHandler::UserSends_Open() {
    if (GetError() != 0) return GetError();
    CSoundInputHandler::UserSends_Open();
    if (fState < kInputOpened) {
        fState = kInputOpening;
        fForkRefNum = static_cast<FSIORefNum>(fFileRefNum & 0xFFFF);
        // The interface's longs are 32-bit: an item's offset and length are unsigned
        // 32-bit stream positions.
        fStartOffset = static_cast<std::uint32_t>(fItemOffset);
        fStreamSize = static_cast<std::uint32_t>(fItemLength);
        fState = kInputOpened;
    }
    return OpenHeader();
}

long CSoundMediaDBInputHandler::Close() {
    fDisabled = 1;
    if (AtInterruptTime()) {
        fState = kInputWaitingToClose;
        return AddTo_IdleQueue();
    }
    return CloseReads();
}
