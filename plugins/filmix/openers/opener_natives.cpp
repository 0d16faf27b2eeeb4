// The natives of the movie, image and panorama openers (authoring build only).
// They are not built yet: each raises kRuntimeFailure, so a caller learns at once that the
// feature is missing instead of getting a silent answer.
#include "plugin_stub.h"
#include "service/not_yet_built.h"

#if OSTREL_AUTHORING
NOT_YET_BUILT(oQTMovieOpenerRegister)
NOT_YET_BUILT(oQTMovieOpenerVote)
NOT_YET_BUILT(oQTImageOpenerRegister)
NOT_YET_BUILT(oQTImageOpenerVote)
NOT_YET_BUILT(oQTPanoramaOpenerVote)
#endif
