// oURLTool: the URL text operations of qel code, and handing a URL to the desktop.
//
// Every argument is a STRING of at most 1023 bytes (2047 for LAUNCHURL); a longer one, a
// value of another class, or an output of 1024 bytes or more raises kRuntimeFailure.
#include <toolbox/launcher.h>

#include "files/native_texts.h"
#include "host_stub.h"
#include "qel/native.h"
#include "urls/url_parts.h"
#include "urls/url_text.h"

using qel::Machine;
using vessa::urls::URLParts;

namespace {

constexpr int32_t kLaunchBuffer = 2048;

// Answers text, or raises kRuntimeFailure when an operation gave none.
void answerResult(Machine* machine, const std::optional<std::string>& text) {
    if (!text) fqJump(machine, qel::kRuntimeFailure);
    vessa::answerText(machine, std::string_view(text->c_str()));
}

// Argument n split into parts.
std::unique_ptr<URLParts> splitArgument(Machine* machine, int n) {
    auto parts = std::make_unique<URLParts>();
    vessa::urls::SplitURL(*parts, vessa::textArgument(machine, n));
    return parts;
}

// Answers one part of the URL in argument 1 ("" when absent).
void answerPart(Machine* machine, const char* URLParts::*part) {
    auto parts = splitArgument(machine, 1);
    vessa::answerText(machine, (*parts).*part ? (*parts).*part : "");
}

// Answers the URL of argument 1 rebuilt with one part set to argument 2 (present, even
// when empty), used as it is.
void answerWithPart(Machine* machine, const char* URLParts::*part) {
    auto parts = splitArgument(machine, 1);
    std::string value = vessa::textArgument(machine, 2);
    (*parts).*part = value.c_str();
    std::string rebuilt = vessa::urls::FlatURL(*parts);
    if (rebuilt.size() >= vessa::urls::kURLText) fqJump(machine, qel::kRuntimeFailure);
    vessa::answerText(machine, rebuilt);
}

// True for well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsUTF8(std::string_view text) {
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    for (std::size_t index = 0; index < text.size();) {
        auto byte = static_cast<unsigned char>(text[index]);
        std::size_t extra;
        uint32_t code;
        if (byte < 0x80) {
            ++index;
            continue;
        } else if ((byte & 0xE0) == 0xC0) {
            extra = 1, code = byte & 0x1Fu;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2, code = byte & 0x0Fu;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3, code = byte & 0x07u;
        } else {
            return false;
        }
        if (text.size() - index <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[index + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        index += extra + 1;
    }
    return true;
}

// A URL the desktop's opener may be given: UTF-8 without blanks or control bytes, and
// not starting with "-", which the opener would read as one of its options.
bool IsOpenableURL(std::string_view url) {
    if (url.empty() || url.front() == '-' || !IsUTF8(url)) return false;
    for (char character : url)
        if (static_cast<unsigned char>(character) < 0x21 || character == 0x7F) return false;
    return true;
}

} // namespace

// COMPARE(a, b): INTEGER, the order of the two texts lower-cased (ASCII).
QEL_NATIVE(oURLToolCompare) {
    std::string a = vessa::textArgument(machine, 1), b = vessa::textArgument(machine, 2);
    qel::fqAnswer(machine, qel::makeInteger(vessa::urls::CompareURL(a, b)));
}

QEL_NATIVE(oURLToolEscapeURL) {
    answerResult(machine, vessa::urls::EscapeURL(vessa::textArgument(machine, 1)));
}

// GETURLFILENAME(url): the text after the last "/" of the path; "" without one.
QEL_NATIVE(oURLToolGetURLFileName) {
    auto parts = splitArgument(machine, 1);
    const char* slash = parts->path ? std::strrchr(parts->path, '/') : nullptr;
    vessa::answerText(machine, slash ? slash + 1 : "");
}

QEL_NATIVE(oURLToolGetURLFragment) {
    answerPart(machine, &URLParts::fragment);
}
QEL_NATIVE(oURLToolGetURLHost) {
    answerPart(machine, &URLParts::host);
}
QEL_NATIVE(oURLToolGetURLPassword) {
    answerPart(machine, &URLParts::password);
}
QEL_NATIVE(oURLToolGetURLPath) {
    answerPart(machine, &URLParts::path);
}
QEL_NATIVE(oURLToolGetURLPort) {
    answerPart(machine, &URLParts::port);
}
QEL_NATIVE(oURLToolGetURLQuery) {
    answerPart(machine, &URLParts::query);
}
QEL_NATIVE(oURLToolGetURLScheme) {
    answerPart(machine, &URLParts::scheme);
}
QEL_NATIVE(oURLToolGetURLUser) {
    answerPart(machine, &URLParts::user);
}

// LAUNCHURL(url): hands the URL to the desktop's opener ("xdg-open URL", an argument
// vector, never a shell); a text that cannot be a URL opens nothing, and the opener's
// answer is not reported.
QEL_NATIVE(oURLToolLaunchURL) {
    std::string url = vessa::textArgument(machine, 1, kLaunchBuffer);
    if (!IsOpenableURL(url)) return;
    const std::string arguments[] = {"xdg-open", url};
    toolbox::processes::LaunchProgram(arguments);
}

QEL_NATIVE(oURLToolMergeURL) {
    std::string base = vessa::textArgument(machine, 1), reference = vessa::textArgument(machine, 2);
    answerResult(machine, vessa::urls::MergeURL(base, reference));
}

QEL_NATIVE(oURLToolPathToURL) {
    answerResult(machine, vessa::urls::PathToURL(vessa::textArgument(machine, 1)));
}

QEL_NATIVE(oURLToolRelativizeURL) {
    std::string base = vessa::textArgument(machine, 1), url = vessa::textArgument(machine, 2);
    answerResult(machine, vessa::urls::RelativizeURL(base, url));
}

QEL_NATIVE(oURLToolRemoveExtension) {
    vessa::answerText(machine, vessa::urls::RemoveExtension(vessa::textArgument(machine, 1)));
}

QEL_NATIVE(oURLToolSetURLFragment) {
    answerWithPart(machine, &URLParts::fragment);
}
QEL_NATIVE(oURLToolSetURLHost) {
    answerWithPart(machine, &URLParts::host);
}
QEL_NATIVE(oURLToolSetURLPassword) {
    answerWithPart(machine, &URLParts::password);
}
QEL_NATIVE(oURLToolSetURLPath) {
    answerWithPart(machine, &URLParts::path);
}
QEL_NATIVE(oURLToolSetURLPort) {
    answerWithPart(machine, &URLParts::port);
}
QEL_NATIVE(oURLToolSetURLQuery) {
    answerWithPart(machine, &URLParts::query);
}
QEL_NATIVE(oURLToolSetURLScheme) {
    answerWithPart(machine, &URLParts::scheme);
}
QEL_NATIVE(oURLToolSetURLUser) {
    answerWithPart(machine, &URLParts::user);
}

QEL_NATIVE(oURLToolURLToPath) {
    answerResult(machine, vessa::urls::URLToPath(vessa::textArgument(machine, 1)));
}

QEL_NATIVE(oURLToolUnEscapeURLFragment) {
    answerResult(machine, vessa::urls::UnescapeURLFragment(vessa::textArgument(machine, 1)));
}
