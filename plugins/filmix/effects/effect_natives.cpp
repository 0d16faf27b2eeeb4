// The natives of the filter box kind, the QuickTime transition and the effect picker.
// They are not built yet: each raises kRuntimeFailure, so a caller learns at once that the
// feature is missing instead of getting a silent answer.
#include "plugin_stub.h"
#include "service/not_yet_built.h"

NOT_YET_BUILT(cQTFilterBoxKindDraw)
NOT_YET_BUILT(cQTTransitionUpdateSafe)

#if OSTREL_AUTHORING
NOT_YET_BUILT(cQTEffectPickerInitialize)
NOT_YET_BUILT(cQTEffectPickerTerminate)
NOT_YET_BUILT(cQTEffectPickerRun)
NOT_YET_BUILT(cQTEffectPickerGetText)
#endif
