// The colour picker a person uses under the sdl backend: a modal window of swatches.
#pragma once

#include <toolbox/types.h>

#include <optional>
#include <string>

namespace toolbox::colorpicker {

// Runs the window until the person chooses a colour or cancels (nothing). The initial
// colour is the first swatch and starts selected.
std::optional<RGBColor> RunSwatchWindow(const std::string& prompt, RGBColor initial);

} // namespace toolbox::colorpicker
