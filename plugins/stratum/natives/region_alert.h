// The alert a read shows when a layer's region outgrows the stored form, on the machine
// the loading native runs on, bracketed by the host's modal-window messages.
#pragma once

#include "qel/machine.h"

namespace stratum::natives {

// Shows text (at most 255 bytes are shown) in a modal alert of type 9999 with an empty
// explanation: the plug-in's resources are open and the host object (the window list in
// the authoring build, the application object in the playback build) is told a modal
// window opens and closes around it. A failing host message is dropped, so that the read
// that reports goes on to fail cleanly.
void DBOS_Message(qel::Machine* machine, const char* text);

// Makes the readers' error report show its messages through DBOS_Message on gQContext.
void InstallRegionAlert();

} // namespace stratum::natives
