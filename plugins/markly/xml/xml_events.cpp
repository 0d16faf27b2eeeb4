// An expat parse reporting to a sink (see xml_events.h).
#include "xml/xml_events.h"

namespace markly {

// No parse resets this when it begins: the first start tag sets it, and expat reports no character
// data before that tag.
bool gIsLeadingSpace = false;

// The result may point at loneByte, so loneByte must outlive it. With the flag set, TAB, space, "a
// b" gives "a b" and clears the flag, and a following " c" then passes whole. A lone LF, now a CR,
// is dropped like the other whitespace.
std::string_view afterLeadingSpace(std::string_view text, char& loneByte) {
    if (text.size() == 1 && text[0] == '\n') {
        loneByte = '\r';
        text = std::string_view(&loneByte, 1);
    }
    if (!gIsLeadingSpace) return text;
    size_t skipped = 0;
    while (skipped < text.size() && (text[skipped] == '\t' || text[skipped] == '\r' || text[skipped] == ' '))
        ++skipped;
    // A piece of nothing but whitespace leaves the flag set, because expat may split one run of
    // text over several calls and the next piece must be trimmed too.
    if (skipped < text.size()) gIsLeadingSpace = false;
    return text.substr(skipped);
}

XmlParse::XmlParse(XmlEventSink& sink) : sink_(sink), parser_(XML_ParserCreate(nullptr)) {
    if (parser_ == nullptr) return;
    // expat keeps this address and the callbacks get back to the object through it, so the object
    // must stay where it is while the parser lives.
    XML_SetUserData(parser_, this);
    XML_SetUnknownEncodingHandler(parser_, onUnknownEncoding, nullptr);
    XML_SetElementHandler(parser_, onStart, onEnd);
    XML_SetCharacterDataHandler(parser_, onCharacters);
    XML_SetProcessingInstructionHandler(parser_, onInstruction);
    XML_SetCommentHandler(parser_, onComment);
    XML_SetCdataSectionHandler(parser_, onStartCData, onEndCData);
}

XmlParse::~XmlParse() {
    if (parser_ != nullptr) XML_ParserFree(parser_);
}

bool XmlParse::feed(const char* bytes, int32_t length, bool final) {
    if (stopped_) return false;
    bool parsed = XML_Parse(parser_, bytes, length, final ? 1 : 0) == XML_STATUS_OK;
    // The callbacks run inside XML_Parse, so stopped_ may have changed since the check above.
    return parsed && !stopped_;
}

int32_t XmlParse::errorCode() const {
    return static_cast<int32_t>(XML_GetErrorCode(parser_));
}

void XmlParse::stopWhen(bool goOn) {
    if (goOn) return;
    stopped_ = true;
    // XML_FALSE makes the stop final rather than a pause. expat may still deliver an event or two
    // afterwards, which is why each callback tests stopped_ first.
    XML_StopParser(parser_, XML_FALSE);
}

void XMLCALL XmlParse::onStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    gIsLeadingSpace = true;
    parse.stopWhen(parse.sink_.startElement(name, attributes));
}

void XMLCALL XmlParse::onEnd(void* userData, const XML_Char* name) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    // Comments, instructions and CDATA marks leave the flag alone, so whitespace on both sides of
    // a comment right after a tag is dropped.
    gIsLeadingSpace = true;
    parse.stopWhen(parse.sink_.endElement(name));
}

void XMLCALL XmlParse::onCharacters(void* userData, const XML_Char* text, int length) {
    XmlParse& parse = of(userData);
    if (parse.stopped_ || length <= 0) return;
    char loneByte = 0;
    std::string_view rest = afterLeadingSpace(std::string_view(text, static_cast<size_t>(length)), loneByte);
    if (rest.empty()) return;
    parse.stopWhen(parse.sink_.characterData(rest));
}

void XMLCALL XmlParse::onInstruction(void* userData, const XML_Char* target, const XML_Char* data) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    parse.stopWhen(parse.sink_.processingInstruction(target, data));
}

void XMLCALL XmlParse::onComment(void* userData, const XML_Char* text) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    parse.stopWhen(parse.sink_.comment(text));
}

void XMLCALL XmlParse::onStartCData(void* userData) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    parse.stopWhen(parse.sink_.startCDataSection());
}

void XMLCALL XmlParse::onEndCData(void* userData) {
    XmlParse& parse = of(userData);
    if (parse.stopped_) return;
    parse.stopWhen(parse.sink_.endCDataSection());
}

// Refuses: the parse then fails with expat's unknown-encoding error.
int XMLCALL XmlParse::onUnknownEncoding(void*, const XML_Char*, XML_Encoding*) {
    return XML_STATUS_ERROR;
}

} // namespace markly
