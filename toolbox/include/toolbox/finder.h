// The Finder stand-in: what it does with the Apple Events sent to it, and the record of
// its outcomes.
//
// It carries each event out before AESend returns:
//   'aevt' 'odoc'  opens the '----' documents with the desktop's opener ("xdg-open DOC"),
//                  or with the 'usin' application ("APP DOC...").
//   'core' 'clon'  copies each '----' item into the 'insh' folder, everything inside a
//                  folder included; links are copied as links.
//   'core' 'move'  moves each '----' item into the 'insh' folder (a rename, or a copy and
//                  a delete across file systems).
//   'core' 'delo'  moves each '----' item to the user's trash ($XDG_DATA_HOME/Trash, else
//                  ~/.local/share/Trash) as the desktop's trash rules say: the item in
//                  files/, and info/NAME.trashinfo with its Path= (escaped as a URL path)
//                  and DeletionDate= (local time, YYYY-MM-DDThh:mm:ss); a name the trash
//                  holds already gives "NAME 2", "NAME 3"...
// A copy or move never replaces an item: a name taken in the folder leaves both items as
// they were (dupFNErr). A copy that fails removes what it made. Like the real Finder it
// tells the sender nothing of how an operation went (the event's result is not put in a
// reply unless one is awaited); a failure is noted on standard error, and every outcome
// goes to the installed recorder, which is how tests see it.
#pragma once

#include <toolbox/appleevents.h>
#include <toolbox/types.h>

#include <string>

namespace toolbox::finder {

// How one item of an event went.
struct Outcome {
    AEEventID eventID = 0;   // kAEClone, kAEMove or kAEDelete
    std::string source;      // the item's path before
    std::string destination; // its path after (in the folder, or in the trash); empty on failure
    OSStatus status = noErr;
};

// Receives the outcome of every item operation while installed.
class TOOLBOX_API OutcomeRecorder {
  public:
    virtual ~OutcomeRecorder();
    virtual void Record(const Outcome& outcome) = 0;
};

// Installs a recorder (null removes it); it must outlive its installation.
TOOLBOX_API void SetOutcomeRecorder(OutcomeRecorder* recorder);

} // namespace toolbox::finder
