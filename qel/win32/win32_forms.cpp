// Win32 forms of the POSIX calls the kernel's sources make: the loader (dlfcn.h), script
// conversions over code pages (iconv.h) and the rest of posix_forms.h. Paths are UTF-8
// on the kernel's side and go through the wide calls.
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "dlfcn.h"
#include "iconv.h"

namespace {

// The first call measures and the second converts. With a length of -1 both include the
// terminator, which is then cut off: "ab" measures 3 and ends as 2 units. Without the strict flag,
// malformed UTF-8 becomes replacement characters instead of failing.
std::wstring wide(const char* text) {
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

// A negative length means null-terminated text, whose terminator is counted and must be trimmed.
// An explicit length converts exactly that many units and adds no terminator, so trimming there
// would lose a real byte. A length of 0 makes the measuring call fail and gives an empty string.
std::string utf8(const wchar_t* text, int length = -1) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    if (length < 0) result.resize(static_cast<size_t>(size - 1));
    return result;
}

std::string withSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::wstring withBackslashes(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The loader's last failure on this thread.
thread_local std::string loaderMessage;
// Kept apart from the text so that dlerror can forget a failure without destroying the string it
// hands out.
thread_local bool loaderFailed = false;

void noteLoaderFailure(const std::string& subject) {
    // Read first, because the calls below may replace the thread's last error.
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // With the allocate flag the system stores a new buffer's address in text, hence the cast of
    // its address and the LocalFree below. Inserts are ignored because no arguments are supplied
    // for placeholders such as %1.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text != nullptr ? utf8(text) : "error " + std::to_string(code);
    if (text != nullptr) LocalFree(text);
    // System messages end in a line break, which would split the caller's own report.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    loaderMessage = subject + ": " + message;
    loaderFailed = true;
}

// A null module means the running program. The result is empty when the system cannot name the
// module.
std::wstring modulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A truncated path answers the full buffer size, so only a strictly smaller length proves
        // that the path fitted. Otherwise the buffer doubles, 260 to 520 to 1040, and the call is
        // repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

// The flags are ignored. The separators are turned round because the altered search path takes the
// DLL's folder from the path, and the Windows loader expects backslashes there.
void* dlopen(const char* path, int) {
    HMODULE module = LoadLibraryExW(withBackslashes(wide(path)).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) noteLoaderFailure(path);
    return reinterpret_cast<void*>(module);
}

void* dlsym(void* library, const char* name) {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
    if (address == nullptr) noteLoaderFailure(name);
    return reinterpret_cast<void*>(address);
}

int dlclose(void* library) {
    return FreeLibrary(static_cast<HMODULE>(library)) ? 0 : -1;
}

char* dlerror() {
    if (!loaderFailed) return nullptr;
    loaderFailed = false;
    // The pointer refers to this thread's own string and stays good until the next failure noted
    // on the thread rewrites it.
    return loaderMessage.data();
}

int dladdr(const void* address, Dl_info* info) {
    HMODULE module = nullptr;
    // The address flag makes the second argument any address inside a module rather than a name.
    // The reference count is left alone, so there is no handle to release afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<const wchar_t*>(address), &module))
        return 0;
    // dli_fname points into this string, so it must outlive the call; the next dladdr on the same
    // thread overwrites it.
    static thread_local std::string name;
    name = withSlashes(utf8(modulePath(module).c_str()));
    *info = Dl_info{name.c_str(), reinterpret_cast<void*>(module), nullptr, nullptr};
    // Follows dladdr's convention, where nonzero is success, unlike dlclose.
    return name.empty() ? 0 : 1;
}

// Script conversions. ----------------------------------------------------------------

namespace {

struct CodePageName {
    const char* name;
    UINT codePage;
};

// The script table's encodings and the code pages that hold them. The Korean and
// Simplified Chinese rows take the code pages that extend EUC-KR and EUC-CN.
constexpr CodePageName kCodePages[] = {
    {"MACINTOSH", 10000},  {"SHIFT_JIS", 932},         {"BIG5", 950},        {"EUC-KR", 949},
    {"ISO-8859-6", 28596}, {"ISO-8859-8", 28598},      {"ISO-8859-7", 28597}, {"MAC-CYRILLIC", 10007},
    {"TIS-620", 874},      {"MAC-CENTRALEUROPE", 10029}, {"EUC-CN", 936},
};

// The state behind an iconv_t: iconv_open allocates it and iconv_close deletes it. codePage
// belongs to the script side in both directions.
struct Converter {
    UINT codePage;
    bool toUtf8; // script text in, UTF-8 out
};

// The length of the UTF-8 sequence lead starts, or 0 for a byte that starts none.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // 0xF4 is the last lead byte that can reach U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // Continuation bytes, 0x80 to 0xBF, also end here.
    return 0;
}

} // namespace

// Names are matched exactly, case included. UTF-8 on both sides passes the first test but is not
// in the table, so it fails with EINVAL like an unknown script.
iconv_t iconv_open(const char* to, const char* from) {
    bool toUtf8 = std::strcmp(to, "UTF-8") == 0;
    const char* script = toUtf8 ? from : to;
    if (!toUtf8 && std::strcmp(from, "UTF-8") != 0) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    for (const CodePageName& entry : kCodePages) {
        if (std::strcmp(entry.name, script) != 0) continue;
        // A code page that this system does not have installed is reported in the same way as an
        // unknown name.
        if (!IsValidCodePage(entry.codePage)) break;
        return new Converter{entry.codePage, toUtf8};
    }
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

// Takes only what a successful iconv_open returned; its error value of -1 is not an object that
// can be deleted.
int iconv_close(iconv_t converter) {
    delete static_cast<Converter*>(converter);
    return 0;
}

// Converts one character at a time, so that a failure stops exactly before the
// character it concerns, as the caller's fallbacks expect.
size_t iconv(iconv_t handle, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    const auto& converter = *static_cast<const Converter*>(handle);
    if (in == nullptr || *in == nullptr) return 0; // no shift state to reset or write
    // The four in and out values advance together, and only once a character has been written.
    // After any failure they describe exactly the work done, so the caller can make room or skip a
    // character and call again.
    while (*inLeft > 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*in);
        wchar_t units[2];
        int unitCount = 0;
        size_t length = 1;
        if (converter.toUtf8) {
            // Double-byte code pages mark the first byte of a pair. In SHIFT_JIS 0x82 0xA0, the
            // lead 0x82 makes length 2; the pair gives the single unit U+3042, written as the
            // three bytes E3 81 82.
            if (IsDBCSLeadByteEx(converter.codePage, bytes[0])) length = 2;
            if (length > *inLeft) {
                // A character cut off by the end of the input is EINVAL, distinct from the EILSEQ
                // of bad bytes, so the caller can tell that more input may complete it.
                errno = EINVAL;
                return static_cast<size_t>(-1);
            }
            unitCount = MultiByteToWideChar(converter.codePage, MB_ERR_INVALID_CHARS, *in,
                                            static_cast<int>(length), units, 2);
            // Code pages without the strict flag's support map an unknown byte to U+FFFD
            // or their default character instead of failing.
            if (unitCount == 0 || (unitCount == 1 && units[0] == 0xFFFD)) {
                errno = EILSEQ;
                return static_cast<size_t>(-1);
            }
            // Two UTF-16 units need at most 6 bytes of UTF-8: two units of 3 bytes each, or 4 for
            // a surrogate pair.
            char encoded[8];
            int size = WideCharToMultiByte(CP_UTF8, 0, units, unitCount, encoded, sizeof encoded, nullptr, nullptr);
            if (static_cast<size_t>(size) > *outLeft) {
                errno = E2BIG;
                return static_cast<size_t>(-1);
            }
            std::memcpy(*out, encoded, static_cast<size_t>(size));
            *out += size;
            *outLeft -= static_cast<size_t>(size);
        } else {
            length = utf8Length(bytes[0]);
            if (length == 0) {
                errno = EILSEQ;
                return static_cast<size_t>(-1);
            }
            if (length > *inLeft) {
                errno = EINVAL;
                return static_cast<size_t>(-1);
            }
            // The lead byte only gave a length. The strict flag rejects wrong continuation bytes,
            // overlong forms and encoded surrogates. A four-byte sequence fills both units with a
            // surrogate pair.
            unitCount = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, *in, static_cast<int>(length), units, 2);
            if (unitCount == 0) {
                errno = EILSEQ;
                return static_cast<size_t>(-1);
            }
            char encoded[8];
            BOOL usedDefault = FALSE;
            // Best-fit mapping is turned off so that a character missing from the code page is not
            // quietly swapped for a lookalike. It becomes the default character instead, and
            // usedDefault turns that into EILSEQ.
            int size = WideCharToMultiByte(converter.codePage, WC_NO_BEST_FIT_CHARS, units, unitCount, encoded,
                                           sizeof encoded, nullptr, &usedDefault);
            if (size == 0 || usedDefault) {
                errno = EILSEQ;
                return static_cast<size_t>(-1);
            }
            if (static_cast<size_t>(size) > *outLeft) {
                errno = E2BIG;
                return static_cast<size_t>(-1);
            }
            std::memcpy(*out, encoded, static_cast<size_t>(size));
            *out += size;
            *outLeft -= static_cast<size_t>(size);
        }
        *in += length;
        *inLeft -= length;
    }
    return 0;
}

// Locale objects. ------------------------------------------------------------------------

namespace {

// Both values are nonzero, which leaves 0 free to mean "restore" in uselocale.
constexpr locale_t kCharacterLocale = 1;
constexpr locale_t kNumericLocale = 2;
// The numeric locale this thread had before uselocale(kNumericLocale), to restore.
thread_local std::string savedNumeric;

// Code points above the Basic Multilingual Plane are mapped as their surrogate pair.
uint32_t mapCase(uint32_t c, DWORD flag) {
    wchar_t in[2];
    int length = 1;
    if (c > 0xFFFF) {
        // The offset above 0x10000 is split into its high and low ten bits. U+10400 has offset
        // 0x400, giving 0xD801 and 0xDC00; the return at the end reverses this.
        in[0] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        length = 2;
    } else {
        in[0] = static_cast<wchar_t>(c);
    }
    wchar_t out[2];
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, flag, in, length, out, 2, nullptr, nullptr, 0) != length) return c;
    if (length == 1) return out[0];
    // Recombining is only meaningful for a high surrogate followed by a low one; other output
    // falls back to the input.
    if (out[0] < 0xD800 || out[0] > 0xDBFF || out[1] < 0xDC00 || out[1] > 0xDFFF) return c;
    return 0x10000 + ((static_cast<uint32_t>(out[0]) - 0xD800) << 10) + (static_cast<uint32_t>(out[1]) - 0xDC00);
}

// The classes of the system's character type table, which covers the Basic Multilingual
// Plane: a code point above it has none.
WORD characterType(uint32_t c) {
    if (c > 0xFFFF) return 0;
    wchar_t in = static_cast<wchar_t>(c);
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE1, &in, 1, &type) ? type : 0;
}

} // namespace

// The name and base are ignored. Only a mask of exactly LC_NUMERIC_MASK selects the numeric
// locale; a combined mask gets the character one. The results are plain constants and own nothing.
locale_t newlocale(int categories, const char*, locale_t) {
    return categories == LC_NUMERIC_MASK ? kNumericLocale : kCharacterLocale;
}

// The result is 0 in every case, and passing it back as the previous locale is what triggers the
// restore. Calls must pair up: a second kNumericLocale before the 0 would save "C" over the
// original name. kCharacterLocale changes nothing.
locale_t uselocale(locale_t locale) {
    if (locale == kNumericLocale) {
        // Must come before setlocale, which would otherwise change number formatting for other
        // threads as well.
        _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // Copied because the next setlocale may overwrite the string that current points to.
        savedNumeric = current != nullptr ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
        return 0;
    }
    // An empty savedNumeric means no switch is pending, so a stray restore has no effect.
    if (locale == 0 && !savedNumeric.empty()) {
        std::setlocale(LC_NUMERIC, savedNumeric.c_str());
        savedNumeric.clear();
    }
    return 0;
}

uint32_t towlower_l(uint32_t c, locale_t) {
    return mapCase(c, LCMAP_LOWERCASE);
}
uint32_t towupper_l(uint32_t c, locale_t) {
    return mapCase(c, LCMAP_UPPERCASE);
}
// Answers 0 for letters above U+FFFF, even though towlower_l and towupper_l do pass such code
// points to the system for mapping.
int iswalpha_l(uint32_t c, locale_t) {
    return (characterType(c) & C1_ALPHA) != 0;
}
int iswlower_l(uint32_t c, locale_t) {
    return (characterType(c) & C1_LOWER) != 0;
}
int iswupper_l(uint32_t c, locale_t) {
    return (characterType(c) & C1_UPPER) != 0;
}

// Files. ----------------------------------------------------------------------------------

char* realpath(const char* path, char* resolved) {
    std::wstring name = wide(path);
    // Existence is tested separately because GetFullPathNameW works on the text alone and succeeds
    // for paths that do not exist.
    if (name.empty() || GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        errno = ENOENT;
        return nullptr;
    }
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
    // When the buffer is too small the call answers the size it needs, not 0, so both ends are
    // tested.
    if (length == 0 || length >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::string result = withSlashes(utf8(full, static_cast<int>(length)));
    // A path that fitted in UTF-16 may still be too long in UTF-8: 100 units of 3 bytes each make
    // 300. Staying below MAX_PATH leaves room for the terminator copied below.
    if (result.size() >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(resolved, result.c_str(), result.size() + 1);
    return resolved;
}

// As with POSIX readlink, no terminator is written and the result is the byte count, so a path
// that fills the buffer exactly is accepted. A longer one fails instead of being cut short.
ssize_t readlink(const char* path, char* buffer, size_t size) {
    if (std::strcmp(path, "/proc/self/exe") != 0) {
        errno = EINVAL;
        return -1;
    }
    std::string program = withSlashes(utf8(modulePath(nullptr).c_str()));
    if (program.empty() || program.size() > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(buffer, program.data(), program.size());
    return static_cast<ssize_t>(program.size());
}

// Takes a C runtime file descriptor, not a Win32 handle.
int fsync(int descriptor) {
    return _commit(descriptor);
}

int fchmod(int descriptor, int mode) {
    // Windows keeps only the read-only flag, which a new file's mode never asks for.
    return 0;
}
