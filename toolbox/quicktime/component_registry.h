// Component Manager internals: what an open instance does.
#pragma once

#include "quicktime/sound_importers.h"

#include <toolbox/components.h>

namespace toolbox::quicktime {

// The movie importer of an open instance; null with badComponentInstance for an instance
// that is not open, or badComponentSelector for one that imports nothing.
MovieImporter ImporterOf(ComponentInstance instance, OSErr& result);

} // namespace toolbox::quicktime
