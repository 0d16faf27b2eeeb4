// cQTMovie's CREATEWIRES: the movie's wired actions are not listed yet in either build, so
// it answers NONE and CREATECONTROLLER goes on.
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"

QEL_NATIVE(cQTMovieCreateWires) {
    vessa::answerNone(machine);
}
