// The Finder stand-in's work on items: copying, moving and trashing files and folders.
//
// Each operation takes absolute paths, leaves nothing half done (a failed copy removes
// what it made) and never replaces an item: when the destination's name is taken it
// reports dupFNErr and changes nothing. Links inside a copied or moved tree are copied as
// links, never followed; items other than files, folders and links (pipes, sockets,
// devices) are left out of a copy.
#pragma once

#include <toolbox/types.h>

#include <string>

namespace toolbox::appleevents {

// Copies source (with everything inside it) into folder; made answers the copy's path.
OSStatus CopyItemInto(const std::string& source, const std::string& folder, std::string& made);
// Moves source into folder: a rename on one file system, a copy and then a delete of the
// source across file systems. made answers the item's new path.
OSStatus MoveItemInto(const std::string& source, const std::string& folder, std::string& made);
// Moves source to the user's trash as the desktop's trash rules say: the item goes to
// Trash/files/NAME and Trash/info/NAME.trashinfo tells where it came from and when. A
// name already in the trash gives "NAME 2", "NAME 3"... (before the extension).
// trashed answers the item's path in the trash.
OSStatus TrashItem(const std::string& source, std::string& trashed);

} // namespace toolbox::appleevents
