// An expat parse whose events go to a sink, with the leading-space rule applied to
// character data. The sink knows the caller's world (the plug-in's natives send qel
// messages; the fuzz target records); this file knows nothing of qel.
//
// A sink method answers false to stop the parse: expat is told to stop at once, no later
// event reaches the sink, and the parse reports stoppedBySink(). That is how an error
// raised in a callback leaves expat without unwinding through it.
#pragma once

#include <expat.h>

#include <cstdint>
#include <string_view>

namespace markly {

class XmlEventSink {
  public:
    virtual ~XmlEventSink() = default;
    // A start tag (also of an empty element) and its attributes, name and value in turn,
    // up to a null name.
    virtual bool startElement(std::string_view name, const XML_Char** attributes) = 0;
    virtual bool endElement(std::string_view name) = 0;
    // Character data left after the leading-space rule; never empty.
    virtual bool characterData(std::string_view text) = 0;
    virtual bool processingInstruction(std::string_view target, std::string_view data) = 0;
    virtual bool comment(std::string_view text) = 0;
    virtual bool startCDataSection() = 0;
    virtual bool endCDataSection() = 0;
};

// Whitespace right after a tag is dropped until the first text of substance: set at
// every start and end tag, cleared by character data holding a byte other than TAB, CR or
// space. One flag for every parse of the loaded plug-in, as its natives share it.
extern bool gIsLeadingSpace;

// What is left of a piece of character data: a lone LF counts as a CR; while the flag
// is set, leading TABs, CRs and spaces are dropped and the first other byte clears it.
std::string_view afterLeadingSpace(std::string_view text, char& loneByte);

class XmlParse {
  public:
    // A parser of the document's own declared encoding (UTF-8 by default) that refuses
    // every encoding expat does not know. ok() is false when none could be made.
    explicit XmlParse(XmlEventSink& sink);
    ~XmlParse();
    XmlParse(const XmlParse&) = delete;
    XmlParse& operator=(const XmlParse&) = delete;

    bool ok() const { return parser_ != nullptr; }
    // Hands bytes to expat; false when the parse failed or a sink method stopped it.
    bool feed(const char* bytes, int32_t length, bool final);
    // expat's code for the failure (XML_ERROR_NONE while none).
    int32_t errorCode() const;
    bool stoppedBySink() const { return stopped_; }

  private:
    static XmlParse& of(void* userData) { return *static_cast<XmlParse*>(userData); }
    void stopWhen(bool goOn);

    static void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* userData, const XML_Char* name);
    static void XMLCALL onCharacters(void* userData, const XML_Char* text, int length);
    static void XMLCALL onInstruction(void* userData, const XML_Char* target, const XML_Char* data);
    static void XMLCALL onComment(void* userData, const XML_Char* text);
    static void XMLCALL onStartCData(void* userData);
    static void XMLCALL onEndCData(void* userData);
    static int XMLCALL onUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info);

    XmlEventSink& sink_;
    XML_Parser parser_;
    bool stopped_ = false;
};

} // namespace markly
