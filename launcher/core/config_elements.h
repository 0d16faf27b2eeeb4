// The expat element handlers of the two configuration forms.
//
// The launcher's own file (`Launcher`, `Target`, `Message`, `Data`, `Application`,
// `QuickTimeInstaller`/`QTInstaller`) is read by element and attribute names, compared
// exactly. The project's "xp" document is read through attribute values only: a `record`
// with the value "cLauncherConfiguration", its `field` elements named by value, and the
// `string` and `boolean` elements inside them carrying the field's value. Elements of other
// names are ignored in both forms.
#pragma once

#include "launcher_config.h"

#include <expat.h>

#include <cstdint>

namespace launcher {

// The state the handlers change while one file is parsed (expat's user data).
struct ConfigParse {
    LauncherConfig& config;
    std::int16_t promptSlot = kNoPrompt; // the slot that `Data`, `boolean` and `string` change
};

// Launcher file form. attributes is expat's list of name and value pairs, ended by null.
void XMLCALL OnLauncherElementStart(void* parse, const XML_Char* name, const XML_Char** attributes);
void XMLCALL OnLauncherElementEnd(void* parse, const XML_Char* name);

// Record form (the project's XML document).
void XMLCALL OnRecordElementStart(void* parse, const XML_Char* name, const XML_Char** attributes);
void XMLCALL OnRecordElementEnd(void* parse, const XML_Char* name);

} // namespace launcher
