// The file-to-file copy behind cFileDiskStuff's LOAD, free of qel so that it can be
// measured on its own (bench/vessa/).
#pragma once

#include <toolbox/files.h>

namespace vessa::urls {

// Bytes the copy moves at a time.
inline constexpr ByteCount kCopyBlock = 10240;

// An open fork, closed with its owner.
class OpenFork {
  public:
    OpenFork() = default;
    ~OpenFork() { close(); }
    OpenFork(const OpenFork&) = delete;
    OpenFork& operator=(const OpenFork&) = delete;

    // Opens the data fork of ref.
    OSErr open(const FSRef& ref, SInt8 permissions);
    // Closes it now (a second close does nothing).
    void close();
    FSIORefNum number() const { return number_; }

  private:
    FSIORefNum number_ = 0;
};

// Copies the data fork of source over the data fork of destination: the destination's
// length is set to the source's first, then kCopyBlock-byte blocks move with the file
// cache bypassed until the source's end (eofErr, which is not a failure). Closes the
// destination, then the source.
OSStatus CopyFileData(const FSRef& source, const FSRef& destination);

} // namespace vessa::urls
