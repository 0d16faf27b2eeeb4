// Decoding a document's bytes from the encoding it declares into UTF-8, a piece at a time:
// a character split between two pieces (or a shift state of a stateful encoding) carries
// over to the next piece, so no piece boundary breaks a character.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace scribl::importers {

class TextDecoder {
  public:
    // A decoder from the encoding iconv knows as name; invalid() when iconv has none.
    explicit TextDecoder(const char* name);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    bool invalid() const { return converter_ == reinterpret_cast<iconv_t>(-1); }
    // Appends the UTF-8 of bytes to out; an incomplete character at the end waits for the
    // next piece. Bytes the encoding does not have decode as U+FFFD.
    void decode(std::string_view bytes, std::string& out);
    // Ends the text: a character still incomplete decodes as U+FFFD.
    void finish(std::string& out);

  private:
    iconv_t converter_;
    std::string carried_;
};

} // namespace scribl::importers
