// Movie elements in the playback build (the cases: movie_element_cases.h).
#include "movie_element_cases.h"
