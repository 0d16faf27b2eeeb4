// The URL layer's small natives: file streams (cFilePointer), the URL cache's session
// stamp and file names (cURLCache) and the scheme test (cURLScheme).
#include <toolbox/date_time.h>
#include <toolbox/owned.h>

#include <cstdio>
#include <memory>

#include "files/native_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/native.h"
#include "urls/file_stream.h"
#include "urls/url_parts.h"

using qel::Machine;
using qel::Value;
using vessa::selfOf;

namespace {

// Names made since INITIALIZESTUFF; raised before each name. The natives run on the main
// machine only, so no lock guards it.
uint32_t gDiskBufferID = 0;

// The extension a cache file takes from a URL: from the last "." after the last "/" of
// the URL cut at its last "#" and then its last "?"; empty when there is none.
std::string_view extensionOf(std::string_view url) {
    url = url.substr(0, url.rfind('#'));
    url = url.substr(0, url.rfind('?'));
    std::size_t slash = url.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::size_t dot = url.rfind('.');
    if (dot == std::string_view::npos || dot < slash) return {};
    return url.substr(dot);
}

} // namespace

// CLOSEFILE(file): closes the stream; a null POINTER (id 0) is no stream and is let be.
QEL_NATIVE(cFilePointerCloseFile) {
    Value file = qel::fqArgument(machine, 1, qel::kTagPointer);
    if (file.payload != 0) {
        FILE* stream = vessa::streamOf(machine, file);
        fqReleaseHandle(machine, file.payload, vessa::kFileStreamKind);
        std::fclose(stream);
    }
    qel::fqAnswer(machine, gqVoid);
}

// OPENFILE(path): a POINTER to the file opened for reading; kOutOfMemory (12) when it
// cannot be opened.
QEL_NATIVE(cFilePointerOpenFile) {
    OwnedFile stream;
    {
        vessa::LockedString path(machine, qel::fqArgument(machine, 1, qel::kTagObject));
        stream.reset(std::fopen(path.c_str(), "rbe"));
    }
    if (!stream) fqJump(machine, qel::kOutOfMemory);
    uint32_t id = fqRegisterHandle(machine, vessa::kFileStreamKind, stream.get());
    stream.release();
    qel::fqAnswer(machine, qel::makeValue(qel::kTagPointer, id));
}

// COMPAREBASE(base, url): INTEGER, 0 when base is a prefix of url, else the order of the
// first differing byte (unsigned).
QEL_NATIVE(cURLCacheCompareBase) {
    vessa::LockedString base(machine, qel::fqArgument(machine, 1, qel::kTagObject));
    vessa::LockedString url(machine, qel::fqArgument(machine, 2, qel::kTagObject));
    int32_t order = 0;
    const auto* left = reinterpret_cast<const unsigned char*>(base.c_str());
    const auto* right = reinterpret_cast<const unsigned char*>(url.c_str());
    for (; *left != 0 && order == 0; ++left, ++right)
        order = static_cast<int32_t>(*left) - static_cast<int32_t>(*right); // url's NUL ends it too
    qel::fqAnswer(machine, qel::makeInteger(order));
}

// INITIALIZESTUFF: a new session: the counter back to 0 and SESSION from the wall clock.
QEL_NATIVE(cURLCacheInitializeStuff) {
    gDiskBufferID = 0;
    qel::fqPutField(machine, selfOf(machine), Q_SESSION,
                    qel::makeInteger(static_cast<int32_t>(GetUnixTime())));
}

// MAKEDISKBUFFERPATH(url): DISKCACHEPATH, the session and the counter as eight
// upper-case hexadecimal digits each ("%s%8.8X-%8.8X"), then the URL's extension. A name
// of 1024 bytes or more raises kRuntimeFailure, like the texts it is made of.
QEL_NATIVE(cURLCacheMakeDiskBufferPath) {
    Value self = selfOf(machine);
    std::string folder = vessa::fieldText(machine, self, Q_DISKCACHEPATH);
    Value session = qel::fqGetField(machine, self, Q_SESSION);
    if (session.tag != qel::kTagInteger) fqJump(machine, qel::kRuntimeFailure);
    gDiskBufferID += 1;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8.8X-%8.8X", session.payload, gDiskBufferID);
    std::string url = vessa::textArgument(machine, 1);
    std::string name = folder + stamp + std::string(extensionOf(url));
    if (name.size() >= vessa::urls::kURLText) fqJump(machine, qel::kRuntimeFailure);
    vessa::answerText(machine, name);
}

// ACCEPT(url): BOOLEAN, true when url begins with TAG once lower-cased (ASCII); only the
// url is lower-cased, so a TAG holding a capital accepts nothing.
QEL_NATIVE(cURLSchemeAccept) {
    vessa::LockedString tag(machine, qel::fqGetField(machine, selfOf(machine), Q_TAG));
    vessa::LockedString url(machine, qel::fqArgument(machine, 1, qel::kTagObject));
    std::string_view prefix = tag.view(), text = url.view();
    bool accepted = prefix.size() <= text.size();
    for (std::size_t index = 0; accepted && index < prefix.size(); ++index)
        accepted = prefix[index] ==
                   static_cast<char>(vessa::urls::LowerCase(static_cast<unsigned char>(text[index])));
    qel::fqAnswer(machine, qel::makeBoolean(accepted));
}
