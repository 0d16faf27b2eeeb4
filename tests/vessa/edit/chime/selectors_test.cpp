// The authoring build's dispatcher: the same checks as the playback build's, with its own count.
#include "../../chime/selectors_test.cpp"
