// QuickTime preferences: atom containers kept by preference type in a store of files.
//
// The store is the folder "$XDG_CONFIG_HOME/ostrel/QuickTime" ("$HOME/.config/ostrel/
// QuickTime" when XDG_CONFIG_HOME is unset, empty or not absolute). Each preference is
// one file named by its type's eight hexadecimal digits with the extension ".qtpref"
// ('cspd' is "63737064.qtpref"), holding the container's bytes (atom_containers.h).
// A file that is not a container, or is larger than 1 MiB, reads as a failure; the store
// is written whole through a temporary file, so a reader never sees half a preference.
//
// The connection speed is the preference 'cspd': a child atom 'cspd' (ID 1) holding the
// speed as a big-endian 32-bit number.
#pragma once

#include <toolbox/atom_containers.h>

#include <string>

inline constexpr OSType kConnectionSpeedPrefsType = MakeFourCharCode("cspd");

// A new container with the stored preference of that type; the caller disposes it. The
// errno table's status when it cannot be read (fnfErr when there is none),
// invalidAtomContainerErr when the file is not a container.
TOOLBOX_API OSErr GetQuickTimePreference(OSType preferenceType, QTAtomContainer* preferenceAtom);
// Stores a copy of the container as the preference of that type, making the store's
// folders as needed.
TOOLBOX_API OSErr SetQuickTimePreference(OSType preferenceType, QTAtomContainer preferenceAtom);

namespace toolbox::quicktime {

// The path of a preference's file in the store; empty when neither XDG_CONFIG_HOME nor
// HOME gives a folder.
TOOLBOX_API std::string PreferenceFilePath(OSType preferenceType);

} // namespace toolbox::quicktime
