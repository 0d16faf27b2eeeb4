// The character set table.
#include "fonts/character_sets.h"

#include <toolbox/script.h>

namespace scribl {

const CharacterSetInfo textCharacterSetInfoArray[kCharacterSetCount] = {
    {0, 0, 0, 0, 0},    // Roman
    {1, 1, 1, 1, 0},    // Japanese
    {2, 2, 2, 1, 0},    // Traditional Chinese
    {3, 29, 29, 0, 0},  // Central European
    {4, 25, 25, 1, 0},  // Simplified Chinese
    {5, 4, 4, 0, 0},    // Arabic
    {6, 29, 29, 0, 0},  // Central European
    {7, 7, 7, 0, 0},    // Cyrillic
    {8, 6, 6, 0, 0},    // Greek
    {9, 5, 5, 0, 0},    // Hebrew
    {10, 3, 3, 1, 0},   // Korean
    {11, 33, 8, 0, 0},  // Symbol (the Mac Symbol text encoding)
    {12, 21, 21, 0, 0}, // Thai
    {13, 35, 35, 0, 0}, // Turkish (the Mac Turkish text encoding)
    {14, 30, 30, 1, 0}, // Vietnamese
};

int16_t textScript(int32_t code) {
    for (const CharacterSetInfo& row : textCharacterSetInfoArray)
        if (row.code == code) return row.conversionScript;
    return FontScript();
}

} // namespace scribl
