// cMW_File: preparing a search and finding the next match.
//
// The search state is one per plug-in, shared by every cMW_File: FINDAUX uses the pattern
// and case flag prepared last, by whichever instance prepared them. Natives run one at a
// time per machine; searches run from several machines at once interfere, as documented.
#include <climits>
#include <optional>

#include "files/case_maps.h"
#include "files/file_stream.h"
#include "files/stream_search.h"
#include "native/native_frame.h"
#include "plugin_stub.h"

using namespace merrow;

namespace {

struct PreparedSearch {
    SearchPattern pattern;
    bool exact; // compare bytes exactly; else the file's bytes are lowered first
};

std::optional<PreparedSearch> preparedSearch; // none before the first PREPARESEARCHAUX

// The file's bytes as compared with the pattern: unchanged, or lowered by the rule of the
// file's 8-bit code page (also for the bytes of a Unicode file).
const ByteMap& foldOf(bool exact, bool macintosh) {
    if (exact) return identityMap();
    return macintosh ? macLowerMap() : winLowerMap();
}

} // namespace

// PREPARESEARCHAUX(text, exact): the text's bytes (or its units, big-endian) become the
// pattern, unchanged. A prepare that raises leaves no search prepared.
MERROW_NATIVE(File_PrepareSearchAUX) {
    preparedSearch.reset();
    bool unicode = booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE);
    std::vector<uint8_t> bytes;
    if (unicode) {
        std::vector<uint16_t> units = stringUnits(machine, argumentAt(machine, 1));
        if (booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE) != unicode)
            fqJump(machine, qel::kRuntimeFailure);
        bytes = buffer<std::vector<uint8_t>>(machine, units.size() * 2);
        for (std::size_t index = 0; index < units.size(); ++index) {
            bytes[2 * index] = static_cast<uint8_t>(units[index] >> 8);
            bytes[2 * index + 1] = static_cast<uint8_t>(units[index] & 0xFF);
        }
    } else {
        std::string text = stringArgument(machine, 1);
        if (booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE) != unicode)
            fqJump(machine, qel::kRuntimeFailure);
        bytes.assign(text.begin(), text.end());
    }
    // The case flag is the low half of the BOOLEAN's payload.
    bool exact = (qel::fqArgument(machine, 2, qel::kTagBoolean).payload & 0xFFFF) != 0;
    preparedSearch = PreparedSearch{prepareSearch(std::move(bytes)), exact};
    answerNone(machine);
}

// FINDAUX: the offset of the next match (the stream then just after it), or NONE (the
// stream at the end of the file). A match beyond the INTEGER range cannot be told and
// counts as none. LASTOPERATIONRESULT receives the last repositioning's result.
MERROW_NATIVE(File_FindAUX) {
    if (!preparedSearch) fqJump(machine, qel::kRuntimeFailure);
    selfStream(machine);
    bool macintosh = booleanAnswer(machine, selfOf(machine), Q_ISFILEMACINTOSH);
    FILE* stream = selfStream(machine);
    if (!preparedSearch) fqJump(machine, qel::kRuntimeFailure); // ISFILEMACINTOSH may prepare anew
    SearchOutcome outcome =
        findForward(stream, preparedSearch->pattern, foldOf(preparedSearch->exact, macintosh));
    if (outcome.offset && *outcome.offset > INT32_MAX) {
        outcome.offset.reset();
        outcome.positioning = reposition(stream, 0, SEEK_END);
    }
    setLastResult(machine, outcome.positioning);
    if (outcome.offset) return answerInteger(machine, static_cast<int32_t>(*outcome.offset));
    answerNone(machine);
}
