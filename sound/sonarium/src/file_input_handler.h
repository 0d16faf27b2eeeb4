// Inputs that read a file through the File Manager's asynchronous reads: a local file
// named by a POSIX path, and an item of a media archive that the caller has opened
// (a reference number, the item's offset and its length).
//
// Reads go out with PBReadAsync; their completion (MacOS_ReadCompletion, on the interrupt
// executor) finds its input through the owner stored after the parameter block and wakes
// it with DoInterrupt(1). A read that completes with an error stores the error and does
// not wake the input: the channel's recovery reports it. An input never lets go of a
// buffer while a read may still fill it: SettleOutstandingRead waits for the completion.
#pragma once

#include "sound_input_handler.h"

#include <toolbox/file_param_blocks.h>

#include <atomic>

class CSoundFileInputHandler : public CSoundInputHandler {
  public:
    explicit CSoundFileInputHandler(CSoundHandler* channel) : CSoundInputHandler(channel) {}
    ~CSoundFileInputHandler() override;

    long AttachURL(const char* url, long option, unsigned long bufferSize, long bufferCount,
                   unsigned long firstBufferSize, unsigned long atLeastSeconds, long hints,
                   short openWhenPushed, short releasePlayedBuffers, short fillAll, long schedule,
                   GrafPtr port) override;
    long UserSends_Open() override;
    long ReadBuffer(CAudioBuffer* buffer, unsigned long position, unsigned long bufferOffset,
                    unsigned long length) override;
    long Close() override;
    void SettleOutstandingRead() override;

    // The parameter block with its owner right after it.
    struct ReadBlock {
        ParamBlockRec block;
        CSoundFileInputHandler* owner;
    };

    OS_Handle fPathHandle = nullptr; // length byte (8 bits, truncated), the path, its NUL
    const char* fPath = "";          // the NUL-terminated path after the length byte
    FSIORefNum fForkRefNum = 0;      // 0 while closed
    ReadBlock fRead{};
    std::atomic<short> fReadInFlight{0}; // a read's completion has not run yet

  protected:
    // Sets up and issues the read; the common part of both inputs.
    long IssueRead(CAudioBuffer* buffer, unsigned long position, unsigned long bufferOffset,
                   unsigned long length);
    // Close without the fork: what both inputs do after their own part.
    long CloseReads();

  private:
    static void MacOS_ReadCompletion(ParmBlkPtr block);
    static IOCompletionUPP ReadCompletionRoutine();
};

class CSoundMediaDBInputHandler : public CSoundFileInputHandler {
  public:
    explicit CSoundMediaDBInputHandler(CSoundHandler* channel) : CSoundFileInputHandler(channel) {}
    ~CSoundMediaDBInputHandler() override;

    virtual long AttachMediaDB(long refNum, long offset, long length, long option, unsigned long bufferSize,
                               long bufferCount, unsigned long firstBufferSize, unsigned long atLeastSeconds,
                               long hints, short openWhenPushed, short releasePlayedBuffers, short fillAll,
                               long schedule);
    long UserSends_Open() override;
    long Close() override; // the caller's file stays open

    long fFileRefNum = 0; // the caller's file; its low 16 bits are the fork
    long fItemOffset = 0;
    long fItemLength = 0;
};
