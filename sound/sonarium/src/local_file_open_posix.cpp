// Opening a local file on POSIX systems: the NUL-terminated path behind the length byte
// (so a path of any length opens), through FSRef and the data fork.
#include "local_file_open.h"

#include <toolbox/file_param_blocks.h>

OSErr OpenLocalFile(const unsigned char* lengthPrefixedPath, FSIORefNum& refNum, long& size) {
    FSRef ref{};
    HFSUniStr255 forkName;
    OSErr result = static_cast<OSErr>(FSPathMakeRef(lengthPrefixedPath + 1, &ref, nullptr));
    if (result == noErr) result = FSGetDataForkName(&forkName);
    if (result == noErr) result = FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &refNum);
    if (result == noErr) result = GetEOF(refNum, &size);
    if (result != noErr && refNum != 0) {
        FSClose(refNum);
        refNum = 0;
    }
    return result;
}
