// Component Manager internals: what an open instance does.
#pragma once

#include "quicktime/sound_importers.h"

#include <toolbox/components.h>

namespace toolbox::quicktime {

// The movie importer of an open instance; null with badComponentInstance for an instance
// that is not open, or badComponentSelector for one that imports nothing.
MovieImporter ImporterOf(ComponentInstance instance, OSErr& result);
// The component of an open instance; null for anything else.
Component ComponentOf(ComponentInstance instance);
// The 'url ' data handler's registered component.
Component URLDataHandlerComponent();
// What the 'url ' data handler does (url_data_handler.cpp): the selectors it answers,
// and the end of an instance's transfers and state when it is closed.
bool URLDataHandlerCanDo(SInt16 selector);
void ForgetURLDataHandler(ComponentInstance instance);

} // namespace toolbox::quicktime
