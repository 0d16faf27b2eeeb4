// The URL input: reads a URL through the toolbox's 'url ' data handler.
//
// The input stays on the time-slice queue from its making to its deletion, so every queue
// drain (every Mavo_ call) gives its data handler time (DataHTask): transfers move only
// then, on the caller's thread. The data handler's completions run on the interrupt
// executor and wake the input with DoInterrupt(1), or store the error and leave it. A
// read asked for at interrupt time waits for idle time (the deferred read). Closing
// gives the data handler back; the next opening gets a new one.
#pragma once

#include "sound_input_handler.h"

#include <toolbox/data_handlers.h>

class CSoundWebInputHandler : public CSoundInputHandler {
  public:
    explicit CSoundWebInputHandler(CSoundHandler* channel);
    ~CSoundWebInputHandler() override;

    long DoIdleTask() override;
    long DoTimeSliceTask() override;
    short FillAllBuffersBeforeStart() override;
    long UserSends_Open() override;
    long RetreiveFileSize() override;
    long ReadBuffer(CAudioBuffer* buffer, unsigned long position, unsigned long bufferOffset,
                    unsigned long length) override;
    long FinishPlay() override;
    long Close() override;
    void SettleOutstandingRead() override; // cancels it

    // A read asked for at interrupt time.
    struct DeferredRead {
        CAudioBuffer* buffer = nullptr;
        short flag = 0;
        unsigned long position = 0, bufferOffset = 0, length = 0;
    };

    DataHandler fDataHandler = nullptr; // null while closed
    SInt64 fFileSize = 0;               // as the data handler answers it; the low 32 bits are used
    DataHCompletionUPP fCompletion = nullptr;
    CSoundWebInputHandler* fOwner = this; // found by the completion from its reference constant
    DeferredRead fDeferredRead;
    Handle fDataRef = nullptr; // the URL as a data reference, while open

  private:
    static void WebReadCompletionRoutine(Ptr request, long refCon, OSErr error);
    long IssueDeferredRead();
    // Gives the data handler and the data reference back.
    void CloseDataHandler();
};
