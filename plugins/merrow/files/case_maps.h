// The byte maps a search blind to case compares the file's bytes through: the lower-case
// rule of Windows Latin-1 (chrWinLower) or of Mac Roman (chrMacLower) over every byte.
#pragma once

#include "files/stream_search.h"

namespace merrow {

const ByteMap& winLowerMap();
const ByteMap& macLowerMap();

} // namespace merrow
