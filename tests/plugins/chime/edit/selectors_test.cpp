// The authoring build's dispatcher: the same checks as the playback build's, with its own count.
#include "../run/selectors_test.cpp"
