// Taking the measuring context from a field: its scale, antialiasing wish and character
// set, and the port's text settings to restore.
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>

#include <algorithm>

#include "fonts/character_sets.h"
#include "layout/measuring_context.h"
#include "plugin/native_frame.h"
#include "plugin/text_globals.h"
#include "plugin_stub.h"
#include "qel/sends.h"

namespace scribl {

namespace {

// A percentage field of the field: INTEGER, or NONE for fallback; anything else raises.
int32_t percentField(qel::Machine* machine, uint16_t id, int32_t fallback) {
    return optionalIntegerField(machine, selfOf(machine), id).value_or(fallback);
}

// A percentage as a ratio component (16 bits).
SInt16 component(int32_t percent) {
    return static_cast<SInt16>(std::clamp<int32_t>(percent, INT16_MIN, INT16_MAX));
}

} // namespace

void textSaveStyle(qel::Machine* machine) {
    MeasuringContext& context = textContext;
    context.widthPercent = percentField(machine, Q_SCALEWIDTH, 100);
    context.heightPercent = percentField(machine, Q_SCALEHEIGHT, context.widthPercent);
    context.numer = Point{component(context.heightPercent), component(context.widthPercent)};
    context.denom = Point{100, 100};
    context.antialiasChanged = false;
    if (textHasAntialias != 0) {
        qel::Value wish = qel::fqSend(machine, Q_GETANTIALIAS, *selfSlot(machine));
        if (wish.tag == qel::kTagBoolean) {
            context.savedAntialias = IsAntiAliasedTextEnabled(&context.savedMinimum);
            bool wanted = wish == gqTrue;
            if (wanted != context.savedAntialias) {
                SetAntiAliasedTextEnabled(wanted, 0);
                context.antialiasChanged = true;
            }
        }
    }
    qel::Value set = qel::fqSend(machine, Q_GETCHARACTERSET, *selfSlot(machine));
    if (set.tag == qel::kTagInteger)
        for (const CharacterSetInfo& info : textCharacterSetInfoArray)
            if (info.code == qel::integerOf(set) && info.code >= 0) {
                context.script = info.drawingScript;
                context.doubleByte = info.doubleByte;
            }
    GrafPtr port = CurrentPort();
    context.savedFont = GetPortTextFont(port);
    context.savedFace = GetPortTextFace(port);
    context.savedSize = GetPortTextSize(port);
    GetForeColor(&context.savedColor);
}

} // namespace scribl
