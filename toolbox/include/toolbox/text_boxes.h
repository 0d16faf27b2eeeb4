// Text boxes of the Multilingual Text Engine: a line of text drawn into a rectangle.
#pragma once

#include <toolbox/types.h>

#include <string_view>

// Draws text (UTF-8) as one line into box in the current port: the box is erased in the
// back colour, the text drawn in the fore colour with the port's font, size and face,
// its first line's top at the box's top and its start at the box's left, and nothing
// is drawn outside the box (nor outside the port's clip region). Line ends and other
// control characters draw nothing. paramErr for a null box, qdNoPortErr without a port.
TOOLBOX_API OSStatus TXNDrawCFStringTextBox(std::string_view text, const Rect* box);
