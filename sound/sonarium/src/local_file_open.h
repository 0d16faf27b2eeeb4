// Opening a local file for the file input: the one step that differs between the
// platforms. The path travels as a length-prefixed string (a length byte, the path's
// bytes, a NUL), as the input keeps it.
#pragma once

#include <toolbox/files.h>

// Opens the file read-only, answering its fork's refnum and its length; any other
// result than noErr is the file system's own, and nothing is left open then.
OSErr OpenLocalFile(const unsigned char* lengthPrefixedPath, FSIORefNum& refNum, long& size);
