// Launching: a document opens through the Finder, which hands every path to the program
// it starts as one element of an argument vector, never through a shell.

#include <toolbox/appleevents.h>

#include <optional>
#include <string>
#include <vector>

#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "services/finder_events.h"

// EXECUTEMAC(document, application): 'aevt' 'odoc' with the document's alias, and 'usin'
// with the application's when it is not NONE; sent without waiting for a reply.
QEL_NATIVE(cLaunchCommandExecuteMac) {
    const std::string document = vessa::stringArgument(machine, 1);
    const std::optional<std::string> application = vessa::optionalStringArgument(machine, 2);
    std::vector<vessa::FinderAlias> extras;
    if (application) extras.push_back({keyAEUsing, *application});
    vessa::sendFinderEvent(machine, kCoreEventClass, kAEOpenDocuments, document, extras, kAENoReply);
}

// EXECUTEWIN: nothing to run here; its arguments are not read.
QEL_NATIVE(cLaunchCommandExecuteWin) {}
