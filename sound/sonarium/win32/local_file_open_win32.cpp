// Opening a local file on Windows: a file location made from the length-prefixed path
// (volume 0 and folder 0: the string holds a full native path), its data fork opened
// read-only, and its length.
//
// The length byte holds the path's length modulo 256, so a longer path would name the
// file its first bytes name: such a path is refused with bdNamErr before any call.
#include "local_file_open.h"

#include "files/win32/data_fork.h"

#include <toolbox/file_param_blocks.h>

#include <cstring>

namespace {

constexpr std::size_t kLongestPath = 255;

} // namespace

OSErr OpenLocalFile(const unsigned char* lengthPrefixedPath, FSIORefNum& refNum, long& size) {
    if (std::strlen(reinterpret_cast<const char*>(lengthPrefixedPath + 1)) > kLongestPath) return bdNamErr;
    FSSpec location;
    OSErr result = FSMakeFSSpec(0, 0, lengthPrefixedPath, &location);
    if (result == noErr) result = FSpOpenDF(&location, fsRdPerm, &refNum);
    if (result == noErr) result = GetEOF(refNum, &size);
    if (result != noErr && refNum != 0) {
        FSClose(refNum);
        refNum = 0;
    }
    return result;
}
