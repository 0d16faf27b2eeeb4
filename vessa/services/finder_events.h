// Asking the Finder to act on files: the one way the host natives reach it (opening a
// document, and copying, moving and trashing files).
//
// The event is addressed to the Finder by its process serial number ('psn '), found in
// the process list by type 'FNDR' and creator 'MACS'; every file travels as a minimal
// alias ('alis'), so only the file's path, never a command, reaches the Finder. No reply
// is read: the send's own status is the whole answer.
#pragma once

#include <toolbox/appleevents.h>

#include <span>
#include <string_view>

#include "qel/machine.h"

namespace vessa {

// An extra parameter of a Finder event: the alias of the item at path, under keyword.
struct FinderAlias {
    AEKeyword keyword;
    std::string_view path;
};

// Sends the Finder an Apple Event eventClass/eventID whose '----' parameter is a list
// holding the alias of directPath, plus one 'alis' descriptor parameter per extra (not a
// list), with sendMode; disposes of every descriptor, then raises the first failing status.
void sendFinderEvent(qel::Machine* machine, AEEventClass eventClass, AEEventID eventID,
                     std::string_view directPath, std::span<const FinderAlias> extras, AESendMode sendMode);

} // namespace vessa
