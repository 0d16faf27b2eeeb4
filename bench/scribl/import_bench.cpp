// Importing a generated 1 MB HTML document and a 1 MB RTF document, each against a memchr
// scan of the same bytes in the same run (the ratio of the two times is the figure).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "importers/html_importer.h"
#include "importers/rtf_importer.h"
#include "memory_import_target.h"

namespace {

constexpr size_t kDocumentSize = 1 << 20;

std::string generatedHtml() {
    std::string document = "<html><body>";
    for (int n = 0; document.size() < kDocumentSize; ++n)
        document +=
            "<p>Paragraph " + std::to_string(n) +
            " with <b>bold</b>, <i>italic</i> &amp; <a href='link.html'>a link</a> and plain words.</p>\n";
    return document;
}

std::string generatedRtf() {
    std::string document =
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Helvetica;}}{\\colortbl;\\red255\\green0\\blue0;}";
    for (int n = 0; document.size() < kDocumentSize; ++n)
        document += "\\pard\\f0\\fs24 Paragraph " + std::to_string(n) +
                    " with {\\b bold}, {\\i italic}, {\\cf1 red} and caf\\'e9 words.\\par\n";
    return document + "}";
}

// The peer: memchr over the bytes for a byte that is not there.
void scan(benchmark::State& state, const std::string& document) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memchr(document.data(), 0x01, document.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

void MemchrHtml(benchmark::State& state) {
    scan(state, generatedHtml());
}
void MemchrRtf(benchmark::State& state) {
    scan(state, generatedRtf());
}

void ImportHtml(benchmark::State& state) {
    std::string document = generatedHtml();
    for (auto _ : state) {
        scribl::importers::MemoryImportTarget field;
        scribl::importers::importHtml(
            field, std::span(reinterpret_cast<const uint8_t*>(document.data()), document.size()));
        benchmark::DoNotOptimize(field.text.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.size()));
}

void ImportRtf(benchmark::State& state) {
    std::string original = generatedRtf();
    for (auto _ : state) {
        state.PauseTiming();
        std::string document = original; // the import converts text in place
        state.ResumeTiming();
        scribl::importers::MemoryImportTarget field;
        scribl::importers::importRtf(field,
                                     std::span(reinterpret_cast<uint8_t*>(document.data()), document.size()));
        benchmark::DoNotOptimize(field.text.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(original.size()));
}

BENCHMARK(MemchrHtml);
BENCHMARK(ImportHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(MemchrRtf);
BENCHMARK(ImportRtf)->Unit(benchmark::kMillisecond);

} // namespace
