// How the recording objects of the harness write a qel value into a note: STRINGs as their
// text, CHARACTERs as UTF-8, INTEGERs in decimal, BOOLEANs as true or false, NONE as none.
#pragma once

#include <string>

#include "qel/machine.h"
#include "qel/value.h"

namespace harness {

std::string noteText(qel::Machine* machine, qel::Value value);

// The arguments of the running native, as noteText writes them, joined by single spaces.
std::string noteOfArguments(qel::Machine* machine);

} // namespace harness
