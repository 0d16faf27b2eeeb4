// SELECT and FOCUSEDTEXT: the selection's offsets and rectangle written into the field, and
// the keyboard script following the focused field.
#include <toolbox/script.h>

#include "edit/field_text.h"
#include "edit/selection.h"
#include "layout/text_frame.h"
#include "plugin/native_frame.h"
#include "plugin/text_globals.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace scribl;

// SELECT(start, stop): writes SELECTIONSTART, STOP, LEFT, TOP, RIGHT and BOTTOM in this order.
QEL_NATIVE(cTextSelect) {
    int32_t start = integerArgument(machine, 1);
    int32_t stop = integerArgument(machine, 2);
    int32_t length = fieldTextLength(machine);
    SelectionBox box;
    inTextFrame(machine, true, {Q_TEXTBUFFER, Q_STYLEBUFFER, Q_LINEBUFFER},
                [&](const LockedBuffers& buffers) {
                    box = measureSelection(LineSources{buffers[0], buffers[1], buffers[2]}, start, stop,
                                           length, failureRaiser(machine));
                });
    const std::pair<uint16_t, int32_t> fields[6] = {
        {Q_SELECTIONSTART, box.start}, {Q_SELECTIONSTOP, box.stop},   {Q_SELECTIONLEFT, box.left},
        {Q_SELECTIONTOP, box.top},     {Q_SELECTIONRIGHT, box.right}, {Q_SELECTIONBOTTOM, box.bottom}};
    for (const auto& [id, value] : fields)
        qel::fqPutField(machine, *selfSlot(machine), id, qel::makeInteger(value));
}

// FOCUSEDTEXT(focused): a Roman field gives the keyboard the start-up script, a Japanese
// one the Japanese script; losing the focus gives back the start-up script.
QEL_NATIVE(cTextFocusedText) {
    qel::Value focused = *argumentSlot(machine, 1);
    if (focused.tag != qel::kTagBoolean) fqJump(machine, qel::kRuntimeFailure);
    if (focused != gqTrue) {
        KeyScript(textKeyboardScriptCode);
        return;
    }
    int32_t set =
        qel::integerOf(qel::fqSendFor(machine, qel::kTagInteger, Q_GETCHARACTERSET, *selfSlot(machine)));
    if (set == 0) KeyScript(textKeyboardScriptCode);
    if (set == 1) KeyScript(smJapanese);
}
