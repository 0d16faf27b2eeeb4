// GETCLIPBOARD and SETCLIPBOARD: the field's plain text through the clipboard's 'TEXT'
// flavour, in the field's script and without a NUL.
#include <toolbox/memory.h>
#include <toolbox/owned.h>
#include <toolbox/scrap.h>

#include <memory>

#include "edit/field_text.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace scribl;

// GETCLIPBOARD(): the clipboard's text, or "" when it holds none or cannot be read.
QEL_NATIVE(cTextGetClipboard) {
    int16_t script = fieldScript(machine);
    ScrapRef scrap = nullptr;
    ScrapFlavorFlags flags = 0;
    Size size = 0;
    std::unique_ptr<uint8_t, FreeBytes> block;
    bool read = GetCurrentScrap(&scrap) == noErr &&
                GetScrapFlavorFlags(scrap, kScrapFlavorTypeText, &flags) == noErr &&
                GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) == noErr && size >= 0 &&
                size < INT32_MAX;
    if (read) {
        block.reset(static_cast<uint8_t*>(std::malloc(size_t(size) + 1)));
        Size count = size;
        read =
            block != nullptr && GetScrapFlavorData(scrap, kScrapFlavorTypeText, &count, block.get()) == noErr;
        size = count;
    }
    // The block goes with the native, also when the conversion raises.
    if (read)
        fqFromScriptString(machine, script, reinterpret_cast<const char*>(block.get()),
                           static_cast<int32_t>(size));
    else
        fqFromCString(machine, "");
    qel::fqAnswer(machine, machine->accumulator);
}

// SETCLIPBOARD(text): the clipboard holds only the text, as 'TEXT'. When no memory is
// left for it, the clipboard stays as it was.
QEL_NATIVE(cTextSetClipboard) {
    requireString(machine, *argumentSlot(machine, 1));
    int16_t script = fieldScript(machine);
    machine->accumulator = *argumentSlot(machine, 1);
    int32_t size = fqToScriptStringSize(machine, script);
    OwnedPointer block(NewPtr(Size(size) + 1));
    if (block == nullptr) return;
    machine->accumulator = *argumentSlot(machine, 1);
    fqToScriptCString(machine, script, block.get(), size + 1);
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, size, block.get());
}
