// cMW_Clock, cMW_Collection and cMW_Color: the local date and time, the folding of text for
// comparisons, the colour of a pixel and the colour picker.
#include <toolbox/color_picker.h>
#include <toolbox/date_time.h>
#include <toolbox/quickdraw.h>

#include <ctime>

#include "native/native_frame.h"
#include "plugin_stub.h"
#include "strings/byte_text.h"

using namespace merrow;

namespace {

// RED, GREEN and BLUE of self := the colour's components shifted right by 8, in this order.
void putColourFields(qel::Machine* machine, const RGBColor& colour) {
    putIntegerField(machine, Q_RED, colour.red >> 8);
    putIntegerField(machine, Q_GREEN, colour.green >> 8);
    putIntegerField(machine, Q_BLUE, colour.blue >> 8);
}

// A colour value 0 to 255 shifted left by 8 into a 16-bit component.
UInt16 componentArgument(qel::Machine* machine, int n) {
    return static_cast<UInt16>(static_cast<uint32_t>(integerArgument(machine, n)) << 8);
}

// The local fields counted as seconds since 1904-01-01 00:00, wrapped to 32 bits.
UInt32 secondsSince1904(const DateTimeRec& date) {
    std::tm fields{};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = date.hour;
    fields.tm_min = date.minute;
    fields.tm_sec = date.second;
    constexpr int64_t kUnixFrom1904 = 2082844800;
    return static_cast<UInt32>(static_cast<int64_t>(timegm(&fields)) + kUnixFrom1904);
}

} // namespace

// UPDATESYSTEMTIME: sends SETFIELDS(day, month, year, hour, minute, second) of the local
// date and time and answers it as local seconds since 1904: an unsigned 32-bit count
// carried in the INTEGER's bits (negative from 1972, wrapping in 2040; the fields go on
// past the wrap). The clock is read once, so the fields and the count agree.
MERROW_NATIVE(Clock_UpdateSystemTime) {
    DateTimeRec date;
    GetTime(&date);
    qel::fqSend(machine, Q_SETFIELDS, selfOf(machine),
                {qel::makeInteger(date.day), qel::makeInteger(date.month), qel::makeInteger(date.year),
                 qel::makeInteger(date.hour), qel::makeInteger(date.minute), qel::makeInteger(date.second)});
    answerInteger(machine, static_cast<int32_t>(secondsSince1904(date)));
}

// REPLACESPECIALCHARS(text): the Windows Latin-1 bytes with accented letters folded to
// their capital, up to the first zero byte.
MERROW_NATIVE(Collection_ReplaceSpecialChars) {
    std::string text = stringArgument(machine, 1);
    std::span bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
    stringSpecialChars(bytes);
    std::string_view kept = beforeZero(text);
    answerBytes(machine, bytes.first(kept.size()));
}

// GETPIXELCOLORAUX(h, v): the colour of the current port's pixel into RED, GREEN, BLUE.
MERROW_NATIVE(GetPixelColorAUX) {
    SInt16 h = coordinateArgument(machine, 1);
    SInt16 v = coordinateArgument(machine, 2);
    RGBColor colour;
    GetCPixel(h, v, &colour);
    putColourFields(machine, colour);
    answerNone(machine);
}

// PICKCOLORAUX(prompt, red, green, blue): true when a new colour was chosen; the fields
// receive the picker's colour either way (the initial one after a cancel).
MERROW_NATIVE(PickColorAUX) {
    ColorPickerInfo info;
    info.theColor.color =
        RGBColor{componentArgument(machine, 2), componentArgument(machine, 3), componentArgument(machine, 4)};
    info.placeWhere = kCenterOnMainScreen;
    machine->accumulator = argumentAt(machine, 1);
    fqToSystemPascalString(machine, info.prompt, sizeof info.prompt);
    if (PickColor(&info) != noErr) fqJump(machine, qel::kOutOfMemory);
    putColourFields(machine, info.theColor.color);
    answerBoolean(machine, info.newColorChosen);
}
