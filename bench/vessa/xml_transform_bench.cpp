// The rewrite of a large document in the XML form into qel, against the peer: expat
// parsing the same text with empty element handlers, in the same run.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/xml_transform.h"

namespace {

// A project-like document of about 16 MB: objects of records with fields, arrays of
// scalars, strings and references.
const std::string& largeDocument() {
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qel>\n<module is=\"bench\"/>\n";
        for (int i = 0; xml.size() < (16u << 20); ++i) {
            std::string n = std::to_string(i);
            xml += "<object is=\"o" + n + "\"><record is=\"cElement\">\n";
            xml += "  <field is=\"NAME\"><string is=\"element \\$C3\\$A9 " + n + "\"/></field>\n";
            xml += "  <field is=\"BOUNDS\"><vector><integer is=\"" + n +
                   "\"/><integer is=\"0\"/><integer is=\"640\"/><integer is=\"480\"/></vector></field>\n";
            xml += "  <field is=\"CHILDREN\"><array><reference is=\"o" + n +
                   "\"/><record is=\"cLink\">"
                   "<field is=\"TARGET\"><string is=\"page" +
                   n + ".xd\"/></field></record></array></field>\n";
            xml += "</record></object>\n";
        }
        return xml + "</qel>\n";
    }();
    return document;
}

void XMLCALL ignoreStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL ignoreEnd(void*, const XML_Char*) {}

// The peer: expat alone, element handlers that do nothing.
void ExpatEmptyHandlers(benchmark::State& state) {
    const std::string& xml = largeDocument();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, ignoreStart, ignoreEnd);
        if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK)
            std::abort();
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);

// The rewrite as the native does it: one copy of the buffer, the qel text written over it.
void TransformQURLBuffer(benchmark::State& state) {
    const std::string& xml = largeDocument();
    std::vector<uint8_t> buffer(xml.size());
    std::vector<uint8_t> copy(xml.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(xml.begin(), xml.end(), buffer.begin());
        state.ResumeTiming();
        std::copy(buffer.begin(), buffer.end(), copy.begin());
        if (!vessa::text::rewriteXmlAsQel(copy, buffer)) std::abort();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(TransformQURLBuffer)->Unit(benchmark::kMillisecond);

} // namespace
