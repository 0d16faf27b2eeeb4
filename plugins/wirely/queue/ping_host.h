// One ping of a host by the system's ping program, run directly (never through a shell)
// as "ping -c 1 -W 5 -- HOST": the host is one argument after "--", so no text of it can
// become an option or a command.
#pragma once

#include <string_view>

namespace wirely {

// The longest host text that is pinged; a longer one is answered false unrun.
inline constexpr std::size_t kLongestHost = 1023;

// Whether the ping program (found on PATH) ran and exited with 0; false without running
// it for a host that is empty, longer than kLongestHost or holds a NUL.
bool PingHost(std::string_view host);

} // namespace wirely
