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

// Bytes a line may show of a report's text: raw bytes of a damaged source show as \xNN,
// and a line stays short.
constexpr std::size_t kShownTextBytes = 200;

std::string printable(const char* text) {
    std::string shown;
    static const char digits[] = "0123456789ABCDEF";
    for (const char* each = text; *each != 0 && shown.size() < kShownTextBytes; ++each) {
        const auto byte = static_cast<unsigned char>(*each);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xF];
        }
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
