// The movie controller's action filter and the movie's cover procedures, which
// CREATECONTROLLER installs (see action_filter.cpp).
#pragma once

#include <toolbox/movie_controllers.h>
#include <toolbox/movie_playback.h>

namespace filmix::movies {

// Made once, on first use, and kept for the life of the process.
MCActionFilterWithRefConUPP ActionFilter();
MovieRgnCoverUPP CoverProcedure();
MovieRgnCoverUPP UncoverProcedure();

} // namespace filmix::movies
