// The shared QuickTime routines that turn a native's path argument into a file
// location and write a graphics world's pixels to a file.
//
// Writing replaces a file only once the whole new file is written (a temporary file beside
// it, renamed over it): a failing save leaves the old file, or none, never a part of one.
#pragma once

#include <toolbox/file_locations.h>
#include <toolbox/gworld.h>

#include "qel/machine.h"

namespace filmix {

// The location of the POSIX path (UTF-8) in argument n (a STRING, else
// kRuntimeFailure). An item that does not exist is created: a folder when folder is set,
// else an empty file. bdNamErr (-37) when the path's folder does not exist; the File
// Manager's code when the item cannot be made.
OSErr CreateFileLocation(qel::Machine* machine, int n, FSSpec* location, bool folder);
// The same without creating anything: the saves write their file whole, or not at all.
OSErr TargetFileLocation(qel::Machine* machine, int n, FSSpec* location);

// Compresses the rectangle of the world with the compressor type at normal quality and
// makes the file at location hold exactly the compressed bytes; answers 0 and raises any
// failure's code on the machine.
OSErr GWorldToFile(qel::Machine* machine, GWorldPtr world, OSType compressorType, const FSSpec* location,
                   const Rect* rect);

// The compressor of a save format: 2 'png ', 3 'gif ', 4 'WRLE', any other 'jpeg'.
OSType CompressorForFormat(int32_t format);

} // namespace filmix
