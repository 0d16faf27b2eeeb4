// Bundles: a program lives in a folder `<Name>.app` (its main bundle) laid out as
//
//   <Name>.app/Contents/Linux/<program>   the executable
//   <Name>.app/Contents/Frameworks/       the shared libraries it runs with
//   <Name>.app/Contents/Resources/        its compiled modules and resource file
//
// The main bundle is found from the running executable's own path, so a copy of the
// program's folder anywhere runs as well as the original.
#pragma once

#include <toolbox/types.h>

#include <string>
#include <string_view>

// The bundle folder holding the executable at executablePath (no final "/"), or "" when
// the executable does not lie in a bundle's Contents/Linux folder.
TOOLBOX_API std::string BundlePathOfExecutable(std::string_view executablePath);
// The main bundle of the running program (no final "/"), or "" when it has none.
TOOLBOX_API std::string MainBundlePath();

// The main bundle as a bundle reference, for code written against bundle references: one
// record for the process, made at the first call; null when the program lies in no bundle.
struct BundleRecord;
using CFBundleRef = BundleRecord*;
TOOLBOX_API CFBundleRef CFBundleGetMainBundle();
// The bundle folder's path (no final "/") into buffer of maxLength bytes with its NUL;
// false for a null bundle or a buffer too small.
TOOLBOX_API Boolean CFBundleGetFileSystemPath(CFBundleRef bundle, UInt8* buffer, SInt32 maxLength);
