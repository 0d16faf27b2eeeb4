// Movie elements in the authoring build (the cases: movie_element_cases.h).
#include "../run/movie_element_cases.h"
