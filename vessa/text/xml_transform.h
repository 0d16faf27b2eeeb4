// The XML form of projects and documents, rewritten into qel source.
//
// A document in the XML form ("xp", "xd") holds the same content as its qel text: a root
// element `qel`, then one element per unit, field and value, each carrying its value in
// the attribute `is`. The rewrite writes the qel text over the XML text in the same
// buffer, element by element as expat reports them, so it needs one copy of the XML and
// no other memory: the qel form is never longer than what fits, and text that would pass
// the buffer's end is dropped. Bytes the qel text does not fill stay spaces.
//
// Element by element (names compare exactly; values enter unescaped: the writer
// qel-escaped them before XML-escaping), with "identifier" meaning the value with every
// byte that is not an ASCII letter or digit replaced by "_":
//
//   module            "\nmodule is " identifier " end; \n"
//   object            "\nobject " identifier " is "
//   array, vector     "[" ... "]; \n", "{" ... "}; \n": open a list level (count 1)
//   record            [", "] value " with " ... "end; \n" ("end \n" as a list item)
//   reference         [", "] identifier ... "; \n" (" \n" as a list item)
//   release, option   [", "] "\nrelease " value ": \n" ... "\nend; " ("end \n" as an item)
//   field             value " is "
//   string            [", \n"] "\"" value "\"" ["; \n" outside a list]
//   anything else     [", \n"] value ["; \n" outside a list]
//
// Nothing is written before the first `qel` element starts. Each list level counts its
// items: 0 outside a list, 1 before the first item, then one more than the items written.
//
// Malformed XML is not refused: the text written up to the error stays, and the caller is
// told where the XML reader stopped and why. The same holds
// where the form's bounds end the rewrite: nesting deeper than kXmlLevels - 1 stops it at
// the element that would go deeper, and an end tag that would close a level below the
// outermost is ignored. A byte-order mark or anything else before "<?xml" means the
// buffer is not in the XML form at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vessa::text {

// Levels of arrays, vectors, records, references and options, the outermost included.
inline constexpr int32_t kXmlLevels = 1024;

// True when bytes begin with "<?xml".
bool beginsAsXml(std::span<const uint8_t> bytes);

// Where malformed XML stopped the XML reader.
struct XmlStop {
    bool stopped = false;     // the XML was malformed
    unsigned long line = 0;   // from 1
    unsigned long column = 0; // from 0, in bytes
    std::string reason;       // the XML reader's words
};

// Fills target with spaces and writes into it the qel form of source, the XML form.
// Answers false, leaving target untouched, only when the parser cannot be had (no memory).
// With stop, notes there where malformed XML stopped the reader.
bool rewriteXmlAsQel(std::span<const uint8_t> source, std::span<uint8_t> target, XmlStop* stop = nullptr);

} // namespace vessa::text
