// The module stub that qelc writes for a module with natives: its Q_ constants, the
// declarations of its natives, and (in the one file that defines them) the externals
// table, gqModule, qelPeek, qelPoke, the dispatcher and the native count.
#pragma once

#include <string>
#include <vector>

#include "qel/parser.h"

namespace qelc {

// What the stub is made from, taken from a parsed module.
struct StubContents {
    std::string module;                                 // the module's name
    bool host = false;                                  // a host program's main module
    std::string dispatcher;                             // <Module>Main, KERNELMain or qelMain
    std::vector<std::pair<std::string, int>> constants; // identifier (upper case) and slot
    std::vector<std::string> natives;                   // selector order; entry 0 is qelPoke
};

// Collects the named slots and the natives of a parsed module; problems (a native name
// that is no C identifier, two names with the same constant) go to errors.
StubContents collectStub(const qel::ParserRecord* parser, const std::string& module, bool hostMain,
                         std::vector<std::string>& errors);

// The header text. A host's stub can also declare its constants for the linker
// (QEL_STUB_SLOTS_AT_LINK), defined then in the one file that defines the stub.
std::string stubText(const StubContents& stub, const std::string& source);
// The module's natives, one name a line, sorted, each once: what the build compares with
// the natives the module's sources define.
std::string nativesListText(const StubContents& stub);

} // namespace qelc
