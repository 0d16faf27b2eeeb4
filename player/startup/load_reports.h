// The compiler's and loader's error reports of a run, kept so that a run that fails can
// say where: the kernel itself prints nothing, so without them a project that does not
// compile would read only as a code. The first few errors are kept with their file and
// line; the rest are only counted (a file of random bytes gives hundreds).
#pragma once

#include <string>
#include <vector>

namespace player {

// Errors kept with their text; later ones are counted.
inline constexpr std::size_t kKeptLoadReports = 5;

// Starts keeping reports (forgetting earlier ones); until stopKeepingLoadReports.
void startKeepingLoadReports();
void stopKeepingLoadReports();

// The kept errors as lines "<file>, line <n>: <text>" (or "<text>" alone without a file),
// then "... and <n> more errors" when some were only counted.
std::vector<std::string> keptLoadReports();

} // namespace player
