// The sound channel's queue of inputs: opening the next, removing, error recovery, the
// idle pass that fires the callbacks, Info, and deletion around nested calls.
#include "sound_handler.h"

#include "buffer_pool.h"
#include "handler_queue.h"
#include "sound_input_handler.h"
#include "sound_output_handler.h"

#include <cstring>

// Runs a channel's inputs from queue to deletion: one input is current, the rest wait in fQueue,
// and the queue's head moves up when the current one goes. Removal takes two steps: CloseAndMark
// closes and marks an input, then DeleteMarkedInputs unlinks the marked ones and hands them to
// Bury. DoIdle turns raised flags into host callbacks. Because a callback can call back into the
// channel, fDepth tracks nested calls, and the deletion of inputs and of the channel itself is put
// off while an outer call is running.
CSoundHandler::~CSoundHandler() {
    // With the depth at 0, Bury deletes each input at once instead of parking it; DeleteBuried
    // then takes those parked earlier.
    fDepth = 0;
    RemoveURL(0, nullptr);
    DeleteBuried();
}

// ---- Opening and removing ----

long CSoundHandler::TryToOpenNextInput(bool open) {
    // The head is promoted even when open is false, which lets DeleteMarkedInputs fill the current
    // place without opening the input.
    if (fCurrentInput == nullptr && fQueue != nullptr) {
        fCurrentInput = fQueue;
        fQueue = NextQueued(fQueue);
        fCurrentInput->Unlink();
    }
    CSoundInputHandler* input = fCurrentInput;
    if (open && input != nullptr && input->fState == kInputClosed && !input->fRemovalMark) {
        Hold(input);
        if (const long result = input->UserSends_Open(); result != 0) OS_Debug_ReportError(result);
        Release(input);
    }
    return DoErrorRecovering();
}

// An input already marked is left alone, so it is not closed twice here. Nothing is unlinked,
// which lets callers go on walking the queue.
void CSoundHandler::CloseAndMark(CSoundInputHandler* input, bool stop) {
    if (input->fRemovalMark) return;
    Hold(input);
    if (stop) input->UserSends_Stop();
    input->UserSends_Close();
    Release(input);
    input->fRemovalMark = 1;
}

// Option 0 takes the current and the queued inputs, 1 the current one, 2 the queued ones and 3
// those whose URL matches. Option 3 with a null url closes nothing and only sweeps out inputs
// already marked, which is how DoErrorRecovering uses it.
long CSoundHandler::RemoveURL(long option, const char* url) {
    if (option == 0 || option == 1) {
        fPlayThroughQueue = 0;
        if (fCurrentInput != nullptr) CloseAndMark(fCurrentInput, true);
    }
    if (option == 0 || option == 2)
        for (CSoundInputHandler* input = fQueue; input != nullptr; input = NextQueued(input))
            CloseAndMark(input, false);
    if (option == 3 && url != nullptr) {
        if (fCurrentInput != nullptr && fCurrentInput->IsURLEqual(url)) CloseAndMark(fCurrentInput, true);
        for (CSoundInputHandler* input = fQueue; input != nullptr; input = NextQueued(input))
            if (input->IsURLEqual(url)) CloseAndMark(input, false);
    }
    // Work the closed inputs deferred is done before they go.
    CIdleHandlerQueue::Do_CallAllQueues();
    DeleteMarkedInputs();
    return 0;
}

void CSoundHandler::Bury(CSoundInputHandler* input) {
    input->Unlink();
    if (fDepth > 1) {
        // An outer call may still hold it: it goes when the outermost call ends.
        input->fNextBuried = fBuried;
        fBuried = input;
        return;
    }
    input->LockAtIdle(); // never unlocked: it is deleted
    delete input;
}

void CSoundHandler::DeleteMarkedInputs() {
    if (fCurrentInput != nullptr && fCurrentInput->fRemovalMark) {
        CSoundInputHandler* input = fCurrentInput;
        fCurrentInput = nullptr;
        Bury(input);
    }
    for (CSoundInputHandler* input = fQueue; input != nullptr;) {
        // Read first, since Bury unlinks the input and may delete it.
        CSoundInputHandler* next = NextQueued(input);
        if (input->fRemovalMark) {
            if (input == fQueue) fQueue = next;
            Bury(input);
        }
        input = next;
    }
    if (fCurrentInput == nullptr && fQueue != nullptr) TryToOpenNextInput(false);
}

void CSoundHandler::DeleteBuried() {
    while (CSoundInputHandler* input = fBuried) {
        fBuried = input->fNextBuried;
        input->LockAtIdle();
        delete input;
    }
}

long CSoundHandler::DoErrorRecovering() {
    bool marked = false;
    const auto recover = [&](CSoundInputHandler* input, bool current) {
        if (input->fRemovalMark) return; // reported once, removed soon
        const long error = input->GetError();
        if (error == 0) return;
        // The input is marked before fErrorProc runs, so a nested recovery pass skips it.
        // RemoveURL waits until the walk is over, because it unlinks inputs and the host is given
        // the input's own fURL.
        CloseAndMark(input, current);
        marked = true;
        if (fErrorProc != nullptr && Live())
            fErrorProc(fContext, static_cast<Mavo_Long>(error), const_cast<char*>(input->fURL));
    };
    if (fCurrentInput != nullptr) recover(fCurrentInput, true);
    for (CSoundInputHandler* input = fQueue; input != nullptr; input = NextQueued(input))
        recover(input, false);
    if (marked) RemoveURL(3, nullptr);
    return 0;
}

long CSoundHandler::TryToPlayNextSound() {
    if (fPlayThroughQueue) {
        if (fQueue == nullptr) {
            fPlayThroughQueue = 0;
        } else {
            // Removing the current input makes DeleteMarkedInputs promote the queue's head, so the
            // next sound is in place before Start.
            RemoveURL(1, nullptr);
            Start();
        }
    }
    return DoErrorRecovering();
}

// ---- The idle pass ----

long CSoundHandler::DoIdle() {
    if (const long recovered = DoErrorRecovering(); recovered != 0) {
        OS_Debug_ReportError(recovered);
        return recovered;
    }
    bool heldBack = false;
    if (CSoundInputHandler* input = fCurrentInput; input != nullptr) {
        Hold(input);
        input->DoClockIdleTime();
        if (CSoundOutputHandler* output = input->fOutput; output != nullptr) {
            if (output->State() == kOutputClosingGently) output->GentleClose();
            // "finished" waits for the channel's last samples, also when the output has not
            // begun closing yet: a host that deletes the channel on hearing it would
            // otherwise cut off the sound's end.
            heldBack = output->State() == kOutputClosingGently ||
                       (fFinishedFlag.load() != 0 && output->StillSounding());
        }
        Release(input);
    }
    // The held-back test comes first: while the last samples are sounding the flag is left alone
    // for a later pass to report. The exchange reads and clears in one step, so an event raised
    // just afterwards is kept for the next pass.
    if (!heldBack && fFinishedFlag.exchange(0) != 0) {
        if (fFinishedProc != nullptr && Live()) fFinishedProc(fContext, 1);
        if (Live()) TryToPlayNextSound();
    }
    // The channel's flag says that some input opened, and each input's own flag says which. The
    // channel's is lowered before the scan, so an opening during the scan can raise it anew.
    if (fStreamOpenFlag.exchange(0) != 0 && fStreamOpenProc != nullptr) {
        const auto report = [&](CSoundInputHandler* input) {
            if (!input->fStreamOpenFlag || !Live()) return;
            input->fStreamOpenFlag = 0;
            fStreamOpenProc(fContext, const_cast<char*>(input->fURL));
        };
        if (fCurrentInput != nullptr) report(fCurrentInput);
        for (CSoundInputHandler* input = fQueue; input != nullptr; input = NextQueued(input))
            report(input);
    }
    const auto fire = [&](std::atomic<short>& flag, auto procedure) {
        if (flag.exchange(0) != 0 && procedure != nullptr && Live()) procedure(fContext);
    };
    fire(fLoopedFlag, fLoopedProc);
    fire(fStreamDoneFlag, fStreamDoneProc);
    fire(fStreamReadyFlag, fStreamReadyProc);
    fire(fBegunFlag, fBegunProc);
    // The count is cleared even when no procedure is set, so Info's request 12 gives the
    // underflows since this point of the last idle pass.
    if (const long count = fUnderflowCount.exchange(0); count > 0 && fUnderflowProc != nullptr && Live())
        fUnderflowProc(fContext, static_cast<Mavo_Long>(count));
    // Nothing raises fade events; the procedures are called without a null test, as
    // callers have always registered both.
    if (fFadeCount.load() > 0 && !fFadeBegunReported && fFadeBegunProc != nullptr) {
        fFadeBegunReported = 1;
        fFadeBegunProc(fContext);
    }
    if (fFadeFinishedFlag.exchange(0) != 0 && fFadeCount.load() == 0 && fFadeFinishedProc != nullptr)
        fFadeFinishedProc(fContext);
    return DoErrorRecovering();
}

// ---- Info ----

long CSoundHandler::Info(long request, long& type, short& shortValue, long& longValue, char* text) {
    DoErrorRecovering();
    // Read only after the recovery above, which can remove the current input.
    CSoundInputHandler* input = fCurrentInput;
    // type tells the caller where the answer is: 0 for shortValue, 1 for longValue, 3 for text.
    type = 1;
    switch (request) {
    case 10: {
        long count = input != nullptr ? 1 : 0;
        for (CSoundInputHandler* queued = fQueue; queued != nullptr; queued = NextQueued(queued))
            ++count;
        longValue = count;
        break;
    }
    case 11:
        longValue = input != nullptr && input->fState > kInputSizeKnown ? -1 : 0;
        break;
    case 12:
        longValue = fUnderflowCount.load();
        break;
    case 13:
        longValue = fTotalUnderflowCount.load();
        break;
    case 16:
        type = 0;
        shortValue = fLooping.load() != 0 ? 1 : 0;
        break;
    default:
        // Requests 10 to 13 and 16 are answered above; the current input answers the others from
        // 14 to 30. With no input, 14, 15 and 30 give 0, 17 and 18 a text, and the rest -1.
        if (input != nullptr && request >= 14 && request <= 30) {
            Hold(input);
            input->Info(request, type, shortValue, longValue, text);
            Release(input);
        } else if (request == 14 || request == 15 || request == 30) {
            type = 0;
            shortValue = 0;
        } else if (request == 17 || request == 18) {
            type = 3;
            if (text != nullptr) std::strcpy(text, request == 17 ? "" : "Doing Nothing");
        } else {
            longValue = -1;
        }
        break;
    }
    DoErrorRecovering();
    return 0;
}

// ---- Nesting ----

bool CSoundHandler::EndCall() {
    // Only the outermost call goes on to delete. An answer of true means the channel itself is
    // gone, so the caller must not touch it again.
    if (--fDepth > 0) return false;
    DeleteBuried();
    if (fDeletePending) {
        delete this;
        return true;
    }
    return false;
}

// Inside a call the channel is only flagged, and EndCall deletes it when the depth reaches 0.
bool CSoundHandler::DeleteOrDefer() {
    if (fDepth > 0) {
        fDeletePending = 1;
        return false;
    }
    delete this;
    return true;
}
