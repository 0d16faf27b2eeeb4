// The system clipboard through SDL, and script text conversions through iconv.
#include "scrap/system_clipboard.h"

#include <SDL.h>
#include <iconv.h>

#include <toolbox/script.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace toolbox::scrap {

bool SystemClipboardLive() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool PublishSystemText(const std::string& utf8) {
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::optional<std::string> SystemText() {
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::string(text.get());
}

namespace {

// iconv's name of a script's encoding; Mac Roman for scripts without one.
const char* EncodingOf(int script) {
    switch (script) {
    case smJapanese:
        return "CP932";
    case smTradChinese:
        return "BIG5";
    case smKorean:
        return "CP949";
    case smSimpChinese:
        return "GB2312";
    case smCyrillic:
        return "MAC-CYRILLIC";
    case smCentralEuroRoman:
        return "MAC-CENTRALEUROPE";
    default:
        return "MACINTOSH";
    }
}

// An open converter, closed when it goes.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (open()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool open() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can from *in, appending to out; answers iconv's errno (0 when
    // all was converted).
    int run(const char*& in, size_t& left, std::string& out) {
        char buffer[256];
        while (left > 0) {
            char* target = buffer;
            size_t room = sizeof buffer;
            size_t result = iconv(handle_, const_cast<char**>(&in), &left, &target, &room);
            out.append(buffer, static_cast<size_t>(target - buffer));
            if (result == static_cast<size_t>(-1) && errno != E2BIG) return errno;
        }
        return 0;
    }

  private:
    iconv_t handle_;
};

// Bytes in a UTF-8 sequence that starts with lead (1 for a stray byte).
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

} // namespace

std::string ScriptBytesToUtf8(std::string_view bytes, int script) {
    Converter converter("UTF-8", EncodingOf(script));
    std::string out;
    if (!converter.open()) return out;
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (left > 0 && converter.run(in, left, out) != 0) {
        out += "\xEF\xBF\xBD"; // U+FFFD for the byte the encoding cannot decode
        ++in;
        --left;
    }
    return out;
}

std::string Utf8ToScriptBytes(std::string_view utf8, int script) {
    Converter converter(EncodingOf(script), "UTF-8");
    std::string out;
    if (!converter.open()) return out;
    const char* in = utf8.data();
    size_t left = utf8.size();
    while (left > 0 && converter.run(in, left, out) != 0) {
        // The character (or malformed byte) at in cannot be expressed.
        out += '?';
        size_t skip = std::min(left, Utf8SequenceLength(static_cast<unsigned char>(*in)));
        in += skip;
        left -= skip;
    }
    return out;
}

} // namespace toolbox::scrap
