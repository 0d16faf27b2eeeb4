// The file-to-file copy behind LOAD.
#include "urls/file_copy.h"

namespace vessa::urls {

// Copies one data fork into another through two OpenFork owners, whose destructors close them on
// an early return. Opening first closes a fork still held, so reuse leaks no reference number.
OSErr OpenFork::open(const FSRef& ref, SInt8 permissions) {
    close();
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    return FSOpenFork(&ref, dataFork.length, dataFork.unicode, permissions, &number_);
}

void OpenFork::close() {
    // 0 means no open fork; resetting to it keeps the destructor from closing the same number
    // twice.
    if (number_ != 0) FSCloseFork(number_);
    number_ = 0;
}

// Every read and write is at the mark with noCacheMask, so memory use stays flat however
// long the file.
OSStatus CopyFileData(const FSRef& source, const FSRef& destination) {
    OpenFork from, to;
    if (OSErr status = from.open(source, fsRdPerm); status != noErr) return status;
    if (OSErr status = to.open(destination, fsWrPerm); status != noErr) return status;
    SInt64 size = 0;
    if (OSErr status = FSGetForkSize(from.number(), &size); status != noErr) return status;
    if (OSErr status = FSSetForkSize(to.number(), fsFromStart, size); status != noErr) return status;
    if (OSErr status = FSSetForkPosition(from.number(), fsFromStart, 0); status != noErr) return status;
    // Both marks start at 0 and advance with each transfer, so the loop tracks no offset.
    if (OSErr status = FSSetForkPosition(to.number(), fsFromStart, 0); status != noErr) return status;
    char block[kCopyBlock];
    for (;;) {
        ByteCount got = 0;
        OSErr read = FSReadFork(from.number(), fsAtMark | noCacheMask, 0, kCopyBlock, block, &got);
        // The bytes go out before the status is tested, since a short last read brings data
        // together with eofErr: 25000 bytes move as 10240, 10240 and 4520.
        if (got > 0) {
            OSErr written = FSWriteFork(to.number(), fsAtMark | noCacheMask, 0, got, block, nullptr);
            if (written != noErr) return written;
        }
        if (read == eofErr) break;
        if (read != noErr) return read;
    }
    to.close();
    from.close();
    return noErr;
}

} // namespace vessa::urls
