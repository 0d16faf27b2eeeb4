// Arbitrary bytes as an XML document, fed in pieces whose size the first byte picks, to a
// sink that stops the parse at the event the second byte picks (as a raising handler
// does). No event may arrive after the stop, character data is never empty, and the
// leading-space rule never hands on data that starts with TAB, CR or space right after
// a tag.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "xml/xml_events.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class CheckingSink final : public markly::XmlEventSink {
  public:
    explicit CheckingSink(int stopAt) : stopAt_(stopAt) {}
    bool startElement(std::string_view name, const XML_Char** attributes) override {
        for (const XML_Char** pair = attributes; pair[0] != nullptr; pair += 2)
            check(pair[1] != nullptr);
        afterTag_ = true;
        return note(!name.empty());
    }
    bool endElement(std::string_view name) override {
        afterTag_ = true;
        return note(!name.empty());
    }
    bool characterData(std::string_view text) override {
        bool fine = !text.empty();
        if (afterTag_) fine = fine && text[0] != '\t' && text[0] != '\r' && text[0] != ' ';
        afterTag_ = false;
        return note(fine);
    }
    bool processingInstruction(std::string_view target, std::string_view) override {
        return note(!target.empty());
    }
    bool comment(std::string_view) override { return note(true); }
    bool startCDataSection() override { return note(true); }
    bool endCDataSection() override { return note(true); }
    bool stopped() const { return stopped_; }

  private:
    bool note(bool fine) {
        check(fine && !stopped_);
        if (++events_ == stopAt_) stopped_ = true;
        return !stopped_;
    }
    int stopAt_;
    int events_ = 0;
    bool stopped_ = false;
    bool afterTag_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size < 2) return 0;
    size_t piece = static_cast<size_t>(data[0]) + 1;
    int stopAt = data[1] == 0 ? -1 : data[1];
    std::string_view document(reinterpret_cast<const char*>(data + 2), size - 2);
    markly::gIsLeadingSpace = false;
    CheckingSink sink(stopAt);
    markly::XmlParse parse(sink);
    if (!parse.ok()) return 0;
    bool going = true;
    for (size_t at = 0; going && at < document.size(); at += piece) {
        std::string_view chunk = document.substr(at, std::min(piece, document.size() - at));
        going = parse.feed(chunk.data(), static_cast<int32_t>(chunk.size()), false);
    }
    if (going) parse.feed(nullptr, 0, true);
    check(parse.stoppedBySink() == sink.stopped());
    return 0;
}
