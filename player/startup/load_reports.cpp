// The compiler's and loader's error reports of a run (load_reports.h).
#include "load_reports.h"

#include <cstdint>

#include "qel/reports.h"

namespace player {

namespace {

struct KeptReports {
    std::vector<std::string> lines; // the first kKeptLoadReports errors
    std::size_t more = 0;           // errors after those
};

KeptReports& kept() {
    static KeptReports reports;
    return reports;
}

// Bytes a line may show of a report's text, so that a line stays a line.
constexpr std::size_t kShownTextBytes = 200;

// The text cut to kShownTextBytes with control characters shown as '?': a report quotes
// source text, which in a damaged file can be anything. Other bytes (UTF-8 names) stay.
std::string printable(const char* text) {
    std::string shown;
    for (const char* each = text; *each != 0 && shown.size() < kShownTextBytes; ++each) {
        const auto byte = static_cast<unsigned char>(*each);
        shown += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
    }
    return shown;
}

void keep(bool error, const char* file, int32_t line, const char* text) {
    if (!error) return;
    KeptReports& reports = kept();
    if (reports.lines.size() >= kKeptLoadReports) {
        ++reports.more;
        return;
    }
    std::string shown;
    if (file != nullptr && *file != 0) {
        shown = printable(file);
        if (line > 0) shown += ", line " + std::to_string(line);
        shown += ": ";
    }
    reports.lines.push_back(shown + printable(text == nullptr ? "" : text));
}

} // namespace

void startKeepingLoadReports() {
    kept() = KeptReports{};
    fqSetReportListener(keep);
}

void stopKeepingLoadReports() {
    fqSetReportListener(nullptr);
}

std::vector<std::string> keptLoadReports() {
    std::vector<std::string> lines = kept().lines;
    if (kept().more > 0) lines.push_back("... and " + std::to_string(kept().more) + " more errors");
    return lines;
}

} // namespace player
