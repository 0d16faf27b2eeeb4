// Start-up and shut-down of the plug-in: INITIALIZE and TERMINATE of oTextPlugin.
#include <toolbox/gestalt.h>
#include <toolbox/script.h>

#include "fonts/font_registry.h"
#include "layout/caret.h"
#include "plugin/text_globals.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace scribl {

int16_t textKeyboardScriptCode = smRoman;
int16_t textSystemScriptCode = smRoman;
uint8_t textHasAntialias = 0;

} // namespace scribl

namespace {

using qel::Machine;
using qel::Value;

// The font of Japanese defaults.
constexpr const char* kJapaneseFontName = "Osaka";

// Sets field of object to value.
void put(Machine* machine, Value object, uint16_t field, Value value) {
    qel::fqPutField(machine, object, field, value);
}

// Sets the FONTNAME of the named object seed to a new STRING of name, in the system script.
void putFontName(Machine* machine, uint16_t seed, const char* name) {
    Value object = qel::fqFetch(machine, seed); // a named object: the collector never moves it
    fqFromSystemCString(machine, name);
    put(machine, object, Q_FONTNAME, machine->accumulator);
}

// Gives the seeds new elements start from the Japanese character set and font. The seeds
// are shared by every machine, so the kernel is held while they change; it is let go on
// every path.
void giveSeedsJapaneseDefaults(Machine* machine) {
    qel::fqSend(machine, Q_LOCK, qel::fqFetch(machine, Q_KERNEL));
    qel::fqProtect(
        machine,
        [&] {
            Value japanese = qel::makeInteger(smJapanese);
            put(machine, qel::fqGetField(machine, qel::fqFetch(machine, Q_OIOTEXT), Q_SEED), Q_CHARACTERSET,
                japanese);
            put(machine, qel::fqGetField(machine, qel::fqFetch(machine, Q_OIOFIELD), Q_SEED), Q_CHARACTERSET,
                japanese);
            put(machine, qel::fqFetch(machine, Q_ONOSTYLEFIELDSEED), Q_CHARACTERSET, japanese);
            putFontName(machine, Q_ONOSTYLEFIELDSEED, kJapaneseFontName);
            put(machine, qel::fqFetch(machine, Q_OSTYLESEED), Q_CHARACTERSET, japanese);
            putFontName(machine, Q_OSTYLESEED, kJapaneseFontName);
        },
        [&](int32_t code) {
            qel::fqSend(machine, Q_UNLOCK, qel::fqFetch(machine, Q_KERNEL));
            fqJump(machine, code);
        });
    qel::fqSend(machine, Q_UNLOCK, qel::fqFetch(machine, Q_KERNEL));
}

} // namespace

// INITIALIZE: remembers the scripts, gives the seeds Japanese defaults on a Japanese
// system, notes antialiasing and fills the font menu.
QEL_NATIVE(oTextPluginInitialize) {
    scribl::textKeyboardScriptCode = static_cast<int16_t>(GetScriptManagerVariable(smKeyScript));
    scribl::textSystemScriptCode = static_cast<int16_t>(GetScriptManagerVariable(smSysScript));
    if (scribl::textSystemScriptCode == smJapanese) giveSeedsJapaneseDefaults(machine);
    SInt32 features = 0;
    scribl::textHasAntialias = Gestalt(gestaltQuickdrawTextFeatures, &features) == noErr &&
                                (features & gestaltAntialiasedTextMask) != 0;
    qel::fqSend(machine, Q_BUILDTEXTARRAY, qel::fqFetch(machine, Q_OIOFONTMENUBOX));
    scribl::resetCaret();
}

// TERMINATE: empties the font registry.
QEL_NATIVE(oTextPluginTerminate) {
    scribl::clearFontRegistry();
}
