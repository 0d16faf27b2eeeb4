// The XML form rewritten into qel source (see xml_transform.h). The element handlers only
// write bytes and count levels: they call no qel and never throw, so nothing unwinds
// through expat.

#include "text/xml_transform.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

namespace vessa::text {
namespace {

// What an element does, by its name.
enum class Element { root, module, object, array, vector, record, reference, release, field, string, scalar };

Element elementNamed(std::string_view name) {
    if (name == "qel") return Element::root;
    if (name == "module") return Element::module;
    if (name == "object") return Element::object;
    if (name == "array") return Element::array;
    if (name == "vector") return Element::vector;
    if (name == "record") return Element::record;
    if (name == "reference") return Element::reference;
    if (name == "release" || name == "option") return Element::release;
    if (name == "field") return Element::field;
    if (name == "string") return Element::string;
    return Element::scalar;
}

// Elements that open a level at their start and close it at their end.
bool opensLevel(Element element) {
    switch (element) {
    case Element::array:
    case Element::vector:
    case Element::record:
    case Element::reference:
    case Element::release:
        return true;
    default:
        return false;
    }
}

// The value of the attribute `is`; empty when it is absent.
std::string_view valueOf(const XML_Char** attributes) {
    for (; attributes[0] != nullptr; attributes += 2)
        if (std::strcmp(attributes[0], "is") == 0) return attributes[1];
    return {};
}

// The state both element handlers share during one rewrite.
class XmlTransformState {
  public:
    XmlTransformState(XML_Parser parser, std::span<uint8_t> target)
        : parser_(parser), cursor_(target.data()), end_(target.data() + target.size()) {}

    void start(std::string_view name, const XML_Char** attributes) {
        Element element = elementNamed(name);
        if (stopped_) return;
        if (!rootSeen_) {
            rootSeen_ = element == Element::root;
            return;
        }
        if (opensLevel(element) && depth_ == kXmlLevels - 1) {
            // Deeper than the counts reach. expat may still report this element's end.
            stopped_ = true;
            XML_StopParser(parser_, XML_FALSE);
            return;
        }
        std::string_view value = valueOf(attributes);
        switch (element) {
        case Element::root:
            break;
        case Element::module:
            write("\nmodule is ");
            writeIdentifier(value);
            write(" end; \n");
            break;
        case Element::object:
            write("\nobject ");
            writeIdentifier(value);
            write(" is ");
            break;
        case Element::array:
            openList("[");
            break;
        case Element::vector:
            openList("{");
            break;
        case Element::record:
            writeListSeparator();
            write(value);
            write(" with ");
            ++depth_;
            break;
        case Element::reference:
            writeListSeparator();
            writeIdentifier(value);
            ++depth_;
            break;
        case Element::release:
            writeListSeparator();
            write("\nrelease ");
            write(value);
            write(": \n");
            ++depth_;
            break;
        case Element::field:
            write(value);
            write(" is ");
            break;
        case Element::string:
            writeItemSeparator();
            write("\"");
            write(value);
            write("\"");
            endItem();
            break;
        case Element::scalar:
            writeItemSeparator();
            write(value);
            endItem();
            break;
        }
    }

    void end(std::string_view name) {
        if (!rootSeen_ || stopped_) return;
        Element element = elementNamed(name);
        if (!opensLevel(element) || depth_ == 0) return; // nothing to close
        switch (element) {
        case Element::array:
            closeList("]; \n");
            break;
        case Element::vector:
            closeList("}; \n");
            break;
        case Element::record:
            closeItem("end; \n", "end \n");
            break;
        case Element::reference:
            closeItem("; \n", " \n");
            break;
        case Element::release:
            closeItem("\nend; ", "end \n");
            break;
        default:
            break;
        }
    }

  private:
    // Writes text at the cursor; what would pass the end is dropped.
    void write(std::string_view text) {
        size_t room = static_cast<size_t>(end_ - cursor_);
        size_t length = std::min(room, text.size());
        if (length == 0) return;
        std::memcpy(cursor_, text.data(), length);
        cursor_ += length;
    }
    void writeIdentifier(std::string_view value) {
        for (char byte : value) {
            if (cursor_ == end_) return;
            bool letterOrDigit =
                (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
            *cursor_++ = static_cast<uint8_t>(letterOrDigit ? byte : '_');
        }
    }

    void openList(std::string_view opening) {
        write(opening);
        itemCounts_[++depth_] = 1;
    }
    void closeList(std::string_view closing) {
        write(closing);
        itemCounts_[depth_--] = 0;
    }
    // Records, references and options: ", " before all but the first item of a list.
    void writeListSeparator() {
        if (itemCounts_[depth_] >= 2) write(", ");
    }
    // Their end: one text outside a list, another for a list item, which then counts.
    void closeItem(std::string_view outsideList, std::string_view inList) {
        int32_t& count = itemCounts_[--depth_];
        if (count == 0) {
            write(outsideList);
        } else {
            write(inList);
            ++count;
        }
    }
    // Scalars and strings: ", \n" before all but the first item of a list.
    void writeItemSeparator() {
        int32_t& count = itemCounts_[depth_];
        if (count >= 2) {
            write(", \n");
            ++count;
        } else if (count == 1) {
            count = 2;
        }
    }
    void endItem() {
        if (itemCounts_[depth_] <= 1) write("; \n");
    }

    XML_Parser parser_;
    int32_t depth_ = 0;                            // levels open, 0 to kXmlLevels - 1
    std::array<int32_t, kXmlLevels> itemCounts_{}; // per level, see xml_transform.h
    bool rootSeen_ = false;                        // the first `qel` element has started
    bool stopped_ = false;                         // the nesting bound ended the rewrite
    uint8_t* cursor_;                              // next byte of the output
    uint8_t* end_;                                 // first byte after the output buffer
};

void XMLCALL startElement(void* state, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlTransformState*>(state)->start(name, attributes);
}

void XMLCALL endElement(void* state, const XML_Char* name) {
    static_cast<XmlTransformState*>(state)->end(name);
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

bool beginsAsXml(std::span<const uint8_t> bytes) {
    static constexpr std::string_view kXmlDeclaration = "<?xml";
    return bytes.size() >= kXmlDeclaration.size() &&
           std::memcmp(bytes.data(), kXmlDeclaration.data(), kXmlDeclaration.size()) == 0;
}

bool rewriteXmlAsQel(std::span<const uint8_t> source, std::span<uint8_t> target, XmlStop* stop) {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) return false;
    std::fill(target.begin(), target.end(), uint8_t{' '});
    XmlTransformState state(parser.get(), target);
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    // expat takes an int length: a larger text goes in pieces, the last marked final.
    const auto* bytes = reinterpret_cast<const char*>(source.data());
    size_t left = source.size();
    do {
        int piece = static_cast<int>(std::min<size_t>(left, INT_MAX));
        left -= static_cast<size_t>(piece);
        // Malformed or stopped: the text written so far stays.
        if (XML_Parse(parser.get(), bytes, piece, left == 0 ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            const XML_Error error = XML_GetErrorCode(parser.get());
            if (stop != nullptr && error != XML_ERROR_ABORTED)
                *stop = XmlStop{true, XML_GetCurrentLineNumber(parser.get()),
                                XML_GetCurrentColumnNumber(parser.get()), XML_ErrorString(error)};
            break;
        }
        bytes += piece;
    } while (left > 0);
    return true;
}

} // namespace vessa::text
