// cQTMovie's CREATETRACKS: the movie's tracks and chapters are not listed yet, so it
// answers NONE and CREATECONTROLLER goes on.
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(cQTMovieCreateTracks) {
    vessa::answerNone(machine);
}
