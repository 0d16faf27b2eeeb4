// The streaming input: attaching, the movie of the header, holds, and URL comparison.
#include "sound_input_handler.h"

#include "audio_format.h"
#include "buffer_pool.h"
#include "result_codes.h"
#include "sound_handler.h"
#include "sound_output_handler.h"

#include <toolbox/components.h>
#include <toolbox/memory.h>

#include <cstring>

CSoundInputHandler::~CSoundInputHandler() {
    // The channel closes an input before deleting it; what is still held goes back here.
    if (fOutput != nullptr) {
        // The format belongs to this input, which deletes it below, so the output drops its
        // pointer before its destructor runs Stop and Close.
        fOutput->fFormat = nullptr;
        delete fOutput; // hands back a buffer it still held (DonePlayingBuffer)
        fOutput = nullptr;
    }
    // Comes after the output is gone, because its Stop or Close may still call DonePlayingBuffer
    // on this input, which needs the input's buffers in place.
    ReleaseAllBuffers();
    delete fFormat;
    if (fURLHandle != nullptr) {
        OS_Handle_Unlock(fURLHandle);
        OS_Handle_Free(fURLHandle);
    }
}

long CSoundInputHandler::GetError() {
    // One load serves both the test and the answer, so a change in between cannot make them
    // disagree.
    if (const long own = fError.load(); own != 0) return own;
    return fOutput != nullptr ? fOutput->GetError() : 0;
}

long CSoundInputHandler::Failed(long error) {
    if (error != 0) {
        OS_Debug_ReportError(error);
        // Must be read before NoteError, which would make the stored error non-zero and hide that
        // this one was the first.
        const bool first = fError.load() == 0;
        NoteError(error);
        // A first error of interrupt-time work waits for the channel's recovery; the idle
        // queue makes sure a drain looks at the input again.
        if (first && AtInterruptTime()) AddTo_IdleQueue();
    }
    return error;
}

long CSoundInputHandler::AttachURL(const char* url, long option, unsigned long bufferSize, long bufferCount,
                                   unsigned long firstBufferSize, unsigned long atLeastSeconds, long hints,
                                   short openWhenPushed, short releasePlayedBuffers, short fillAll,
                                   long schedule, GrafPtr port) {
    if (url == nullptr) url = "";
    // Counts the closing NUL, so "abc" takes 4 bytes and a null URL, turned into "", takes 1.
    const std::size_t length = std::strlen(url) + 1;
    // Only the first attach copies the URL. A later call keeps the old URL and output but
    // overwrites the values below.
    if (fURLHandle == nullptr) {
        fURLHandle = OS_Handle_Allocate(length, 0);
        if (fURLHandle == nullptr) return Failed(kEngineNoMemory);
        // The handle stays locked until the destructor, because fURL points straight into its
        // memory.
        auto* copy = static_cast<char*>(OS_Handle_Lock(fURLHandle));
        std::memcpy(copy, url, length);
        fURL = copy;
    }
    fStreamOption = option;
    fBufferSize = bufferSize;
    fBufferCount = bufferCount;
    fFirstBufferSize = firstBufferSize;
    fAtLeastSeconds = atLeastSeconds;
    fAudioFormatHints = hints;
    fOpenWhenPushed = openWhenPushed;
    fReleasePlayedBuffers = releasePlayedBuffers;
    fFillAllBuffersBeforeStart = fillAll;
    fScheduleOption = schedule;
    fPort = port;
    if (fOutput == nullptr) {
        fOutput = new CSoundOutputHandler(fChannel);
        if (fOutput == nullptr) return Failed(kEngineNoMemory);
    }
    return 0;
}

long CSoundInputHandler::UserSends_Open() {
    fDisabled = 0;
    return 0;
}

Movie CSoundInputHandler::GetMovie() {
    if (fHeaderBuffer == nullptr || fHeaderBuffer->fData == nullptr) return nullptr;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // Saved so that every path from here on can put the caller's port and device back; the early
    // return above has changed nothing yet.
    GetGWorld(&savedPort, &savedDevice);
    if (fPort != nullptr) SetGWorld(fPort, nullptr);

    PointerDataRefRecord record{fHeaderBuffer->fData, static_cast<Size>(fHeaderBuffer->fDataLength)};
    Handle reference = nullptr;
    Movie movie = nullptr;
    // Copies only the record, a pointer and a length, so the importers read the sound from the
    // header buffer itself, which must stay in place meanwhile.
    if (PtrToHand(&record, &reference, sizeof record) == noErr) {
        if (NewMovieFromDataRef(&movie, newMovieActive, nullptr, reference, PointerDataHandlerSubType) !=
            noErr)
            movie = nullptr;
        // The importers need a movie to import into, so an empty one stands in when the toolbox
        // could not make one from the reference.
        if (movie == nullptr) {
            movie = NewMovie(newMovieActive);
            if (movie == nullptr) OS_Debug_ReportError(-24006);
        }
        // Sound files come through the sound importers: those that import handles first.
        bool imported = movie != nullptr && GetMovieTrackCount(movie) > 0;
        // Each flag is passed as both value and mask, so a pass finds only importers with that bit
        // set. The first import that answers noErr ends both passes.
        for (UInt32 flag : {UInt32{canMovieImportHandles}, UInt32{canMovieImportDataReferences}}) {
            ComponentDescription looking{MovieImportType, 0, kSoundImporterManufacturer, flag, flag};
            for (Component found = FindNextComponent(nullptr, &looking);
                 found != nullptr && movie != nullptr && !imported;
                 found = FindNextComponent(found, &looking)) {
                ComponentInstance importer = OpenComponent(found);
                imported = MovieImportDataRef(importer, reference, PointerDataHandlerSubType, movie, nullptr,
                                              nullptr, 0, nullptr, 0, nullptr) == noErr;
                CloseComponent(importer);
            }
        }
        // Without tracks or a successful import the movie is useless for analysis, so the caller
        // gets null and owns nothing.
        if (movie != nullptr && !imported) {
            DisposeMovie(movie);
            movie = nullptr;
        }
        DisposeHandle(reference);
    }
    SetGWorld(savedPort, savedDevice);
    return movie;
}

void CSoundInputHandler::GiveBack(CAudioBuffer* buffer) {
    if (CBufferPool::ReleaseBuffer(buffer, AtInterruptTime() ? 1 : 0, 0)) {
        // Both totals drop only when the pool took the buffer; one kept as empty still counts as
        // held.
        --fBuffersHeld;
        fCurrentBufferMemory -= buffer->fSize;
    } else {
        buffer->fState = kBufferEmpty; // the pool is busy at interrupt time: keep it
        fEmptyBuffers.Append(buffer);
    }
}

// Answers false only when the output is busy at interrupt time. An empty hold with true means
// there was nothing to take: no output, or a lock the caller's thread already has. If fLock is 1
// on entry it stays 1, and ReleaseOutput leaves it alone.
bool CSoundInputHandler::HoldOutput(OutputHold& hold) {
    hold = {};
    if (fOutput == nullptr) return true;
    if (AtInterruptTime()) {
        if (!fOutput->TryToLockDependance(1)) return false;
        hold = {fOutput, true};
    } else if (fOutput->fLock.load() == 0) {
        fOutput->LockAtIdle();
        hold = {fOutput, false};
    }
    return true;
}

void CSoundInputHandler::ReleaseOutput(OutputHold& hold) {
    if (hold.output == nullptr) return;
    if (hold.atInterrupt)
        hold.output->fBusy.fetch_sub(1);
    else
        hold.output->UnlockAtIdle();
    // Emptying the hold makes a second release do nothing, so the lock is not given back twice.
    hold = {};
}

bool CSoundInputHandler::OutputPlaying() const {
    return fOutput != nullptr && fOutput->IsPlaying();
}

short CSoundInputHandler::IsURLEqual(const char* url) const {
    if (url == nullptr) return 0;
    return CompareExact(fURL, url, static_cast<long>(std::strlen(fURL)),
                        static_cast<long>(std::strlen(url))) == 0
               ? 1
               : 0;
}

short CompareExact(const char* a, const char* b, long lengthA, long lengthB) {
    const long common = lengthA < lengthB ? lengthA : lengthB;
    for (long index = 0; index < common; ++index) {
        // Unsigned, so bytes from 0x80 up sort after ASCII: 0xE9 against 0x7A gives 1, where a
        // signed char could give -1.
        const auto x = static_cast<unsigned char>(a[index]), y = static_cast<unsigned char>(b[index]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (static_cast<std::int16_t>(lengthA) == static_cast<std::int16_t>(lengthB)) return 0;
    // The longer string's first extra byte decides. For "ab" and "abc", common is 2 and b[2] is
    // 'c', so the answer is -1; were that byte a NUL counted in the length, it would be 0.
    if (lengthA > lengthB) return a[common] != '\0' ? 1 : 0;
    return b[common] != '\0' ? -1 : 0;
}
