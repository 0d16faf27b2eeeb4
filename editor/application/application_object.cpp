// oUIApplication's natives: the About box, the application's path, the key-up message and
// the opener lookup by extension, then by Finder file type.

#include <toolbox/file_locations.h>
#include <toolbox/files.h>

#include <algorithm>
#include <string>

#include "callback_scope.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/module.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "splash/splash.h"

namespace {

// An extension of at most this many bytes is looked up; a longer one counts as none.
constexpr std::size_t kLongestExtension = 15;
// The longest path that has a length-prefixed form.
constexpr std::size_t kLongestPascalPath = 255;

// The text after the last "." anywhere in path, when it has at most 15 bytes; else "".
std::string extensionOf(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot - 1 > kLongestExtension) return {};
    return path.substr(dot + 1);
}

// The Finder file type of the item at path (its length-prefixed form, relative to the
// default volume and folder when not absolute); false when the path has no such form
// (more than 255 bytes) or the item cannot be read.
bool finderFileType(const std::string& path, OSType& type) {
    if (path.size() > kLongestPascalPath) return false;
    unsigned char name[256];
    name[0] = static_cast<unsigned char>(path.size());
    std::copy(path.begin(), path.end(), name + 1);
    FSSpec location;
    FInfo information;
    if (FSMakeFSSpec(0, 0, name, &location) != noErr || FSpGetFInfo(&location, &information) != noErr)
        return false;
    type = information.fdType;
    return true;
}

void sendToWindowList(qel::Machine* machine, uint16_t id) {
    qel::fqSend(machine, id, qel::fqFetch(machine, Q_GUIWINDOWLIST));
}

} // namespace

// DOABOUT: the splash as a modal About box, between the window list's modal messages.
QEL_NATIVE(oUIApplicationDoAbout) {
    sendToWindowList(machine, Q_BEFOREOPENINGMODALWINDOW);
    vessa::splash::DoSplash();
    sendToWindowList(machine, Q_AFTERCLOSINGMODALWINDOW);
}

// GETPATH: STRING, the application bundle's path, byte for byte.
QEL_NATIVE(oUIApplicationGetPath) {
    char name[256];
    char path[2048];
    fqModuleInfo(machine, name, sizeof name, path, sizeof path);
    fqFromCString(machine, path);
    qel::fqAnswer(machine, machine->accumulator);
}

QEL_NATIVE(oUIApplicationKeyUp) {}

// LOOKUPOPENER(path): the type map's LOOKUPWINTYPE of the extension, or when that answers
// NONE, its LOOKUPMACTYPE of the file's Finder type. The type map is kept in the result
// slot across the sends (the collector may move it).
QEL_NATIVE(oUIApplicationLookupOpener) {
    const std::string path = vessa::stringArgument(machine, 1);
    const std::string extension = extensionOf(path);
    qel::Value& map = machine->frame->slots[qel::kSlotResult];
    map = qel::fqGetField(machine, vessa::selfOf(machine), Q_TYPEMAP);
    fqFromCString(machine, extension.c_str());
    qel::Value answer = qel::fqSend(machine, Q_LOOKUPWINTYPE, map, {machine->accumulator});
    OSType type = 0;
    if (answer.tag == qel::kTagNone && finderFileType(path, type))
        answer = qel::fqSend(machine, Q_LOOKUPMACTYPE, map, {qel::makeInteger(static_cast<int32_t>(type))});
    qel::fqAnswer(machine, answer);
}
