// File Manager, Windows form: opening a file's data fork by its location, the classic
// call that the Windows build of the sound engine opens its files with (FSMakeFSSpec
// with volume 0 and folder 0, then FSpOpenDF, then GetEOF).
#pragma once

#include <toolbox/file_locations.h>

// Opens the data fork of the file a location names. Only reading is offered (fsRdPerm,
// or fsCurPerm 0 taken as reading); other permissions answer paramErr. fnfErr when the
// file is missing, notAFileErr for a folder, afpAccessDenied when the system refuses.
TOOLBOX_API OSErr FSpOpenDF(const FSSpec* location, SInt8 permission, FSIORefNum* refNum);
