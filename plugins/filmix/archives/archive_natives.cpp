// The natives of the media-archive loaders (URL archives) and of the archiver.
// They are not built yet: each raises kRuntimeFailure, so a caller learns at once that the
// feature is missing instead of getting a silent answer.
#include "plugin_stub.h"
#include "service/not_yet_built.h"

NOT_YET_BUILT(cQTURLArchiveInitializeFileRef)
NOT_YET_BUILT(cQTURLArchiveTerminateFileRef)
NOT_YET_BUILT(cQTURLArchiveDiskStuffLoadData)
NOT_YET_BUILT(cQTURLArchiveMemoryStuffURLArchiveMemoryLoad)
NOT_YET_BUILT(cQTURLArchiveMemoryStuffURLArchiveDeleteData)

#if OSTREL_AUTHORING
NOT_YET_BUILT(cQTArchiverCreateExternal)
NOT_YET_BUILT(cQTArchiverCountFiles)
#endif
