// Volumes inside the File Manager: the volume of a path.
#pragma once

#include <toolbox/files.h>

#include <string>

namespace toolbox::files {

// The reference number of the volume holding the item at path (not followed when it is a
// symbolic link); the errno status when the item cannot be reached.
OSStatus VolumeOfPath(const std::string& path, FSVolumeRefNum* volume);

} // namespace toolbox::files
