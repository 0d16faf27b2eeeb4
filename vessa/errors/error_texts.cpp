// Error texts from the host's string lists and range table (see error_texts.h).

#include "errors/error_texts.h"

#include <toolbox/alerts.h>
#include <toolbox/memory.h>
#include <toolbox/resources.h>
#include <toolbox/types.h>

#include <array>
#include <cstring>
#include <string>

namespace vessa {

namespace {

constexpr SInt16 kHostCodeList = 9000;   // 'STR#': the kernel's and hosts' own codes
constexpr SInt16 kOtherCodeList = 10000; // 'STR#': every other code
constexpr SInt16 kRangeTable = 10000;    // 'QERR': code ranges to items of kOtherCodeList
constexpr uint32_t kFirstHostCode = 0x20000000;
constexpr uint32_t kLastHostOffset = 0x11; // 18 codes: 0x20000000 to 0x20000011
constexpr std::size_t kRangeRowSize = 6;   // low, high, item: big-endian signed 16-bit each

// Item index of a string list; empty when the list or the item is missing.
std::string listItem(SInt16 list, SInt16 index) {
    std::array<unsigned char, 256> item{};
    GetIndString(item, list, index);
    return std::string(reinterpret_cast<const char*>(item.data() + 1), item[0]);
}

// The item of the first row of the range table that holds code; 1 when none does. The
// bounds are signed 16-bit, so codes outside -32768..32767 match no row.
SInt16 rangeItem(int32_t code) {
    Handle table = GetResource(kErrorRangeResourceType, kRangeTable);
    if (table == nullptr) return 1;
    SInt16 item = 1;
    HLock(table);
    const auto* rows = reinterpret_cast<const unsigned char*>(*table);
    const std::size_t count = static_cast<std::size_t>(GetHandleSize(table)) / kRangeRowSize;
    for (std::size_t row = 0; row < count; ++row) {
        const unsigned char* fields = rows + row * kRangeRowSize;
        if (ReadBigEndianSigned16(fields) <= code && code <= ReadBigEndianSigned16(fields + 2)) {
            item = ReadBigEndianSigned16(fields + 4);
            break;
        }
    }
    HUnlock(table);
    return item;
}

// The whole text of code, before any cut.
std::string errorText(int32_t code) {
    const uint32_t offset = static_cast<uint32_t>(code) - kFirstHostCode;
    if (offset <= kLastHostOffset) return listItem(kHostCodeList, static_cast<SInt16>(offset + 1));
    return listItem(kOtherCodeList, rangeItem(code)) + " (" + std::to_string(code) + ")";
}

} // namespace

std::size_t utf8PrefixLength(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t length = limit;
    // Back off over continuation bytes (10xxxxxx) to the start of the character cut.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void GetErrorString(int32_t code, char* text, int32_t size) {
    if (text == nullptr || size < 1) return;
    const std::string whole = errorText(code);
    const std::size_t length = utf8PrefixLength(whole, static_cast<std::size_t>(size) - 1);
    std::memcpy(text, whole.data(), length);
    text[length] = '\0';
}

void ReportError(int32_t code) {
    if (code == 0) return;
    char text[256];
    GetErrorString(code, text, sizeof text);
    std::array<unsigned char, 256> message{};
    message[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(message.data() + 1, text, message[0]);
    const unsigned char noExplanation[1] = {0};
    DialogItemIndex pressed = 0;
    StandardAlert(kAlertStopAlert, message.data(), noExplanation, nullptr, &pressed);
}

} // namespace vessa
