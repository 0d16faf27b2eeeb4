// The output stream of a GENERATOR, shared by its file natives and its echo natives.
//
// A generator's field "File" holds NONE while it is closed and, while it is open, a
// POINTER whose payload is a handle-table id of the stream. Writing goes to a temporary
// file beside the target that replaces the target only when every write and the close
// succeeded, so a failed save (a full disk, a vanished folder) leaves the old file as it
// was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qel/machine.h"

namespace qel::natives {

// Writes text to the open stream of the GENERATOR in call slot 1. Raises kRuntimeFailure
// when none is open; on a write error the save is abandoned (the temporary file goes,
// "File" becomes NONE) and the system's error number is raised.
void writeGeneratorText(Machine* machine, std::string_view text);
// Closes, without keeping what they wrote, the streams that generators still hold open;
// called when the kernel shuts down.
void abandonOpenGeneratorStreams();

} // namespace qel::natives

namespace qel::natives {

// The literal forms GENERATOR writes.
std::string characterLiteral(uint32_t codePoint);
std::string stringLiteral(std::string_view bytes);
std::string identifierText(std::string_view name, int32_t number);
std::string realLiteral(float value);

} // namespace qel::natives
