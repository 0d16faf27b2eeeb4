// The keyboard: SDL scancodes to Mac key codes, SDL modifiers to Mac ones, and the US
// layout of KeyTranslate with its dead keys.
#include <toolbox/events.h>
#include <toolbox/keyboard.h>

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <gtest/gtest.h>

#include <vector>

using namespace toolbox::keyboard;

namespace {

// Key codes of the US keys the table cases use.
constexpr UInt16 kA = 0x00, kE = 0x0E, kT = 0x11, kY = 0x10, kN = 0x2D, kU = 0x20, kI = 0x22, kGrave = 0x32;
constexpr UInt16 kSpace = 0x31, kReturn = 0x24;

// A key stroke for KeyTranslate: the key code with the modifier bits.
constexpr UInt16 Stroke(UInt16 keyCode, UInt16 modifiers = 0) {
    // Modifier bits sit above the low byte, so they never collide with a key code: option with E
    // is 0x0800 | 0x0E = 0x080E. Bit 0x80 of the low byte marks a release. The cast is needed
    // because | promotes both operands to int.
    return static_cast<UInt16>(keyCode | modifiers);
}

} // namespace

TEST(KeyCodes, ScancodesGiveTheMacKeys) {
    struct Case {
        int scancode;
        int keyCode;
    };
    // The control and GUI keys are swapped on purpose of the mapping: left Ctrl gives 0x37, the
    // Mac Command key, and left GUI gives 0x3B, Control, in step with ModifiersFromSdl. The last
    // three rows are a real key without a Mac counterpart and the values just below and just above
    // the scancode range.
    const Case cases[] = {{SDL_SCANCODE_A, 0x00},
                          {SDL_SCANCODE_E, 0x0E},
                          {SDL_SCANCODE_RETURN, 0x24},
                          {SDL_SCANCODE_SPACE, 0x31},
                          {SDL_SCANCODE_ESCAPE, 0x35},
                          {SDL_SCANCODE_LCTRL, 0x37},
                          {SDL_SCANCODE_RCTRL, 0x36},
                          {SDL_SCANCODE_LSHIFT, 0x38},
                          {SDL_SCANCODE_CAPSLOCK, 0x39},
                          {SDL_SCANCODE_LALT, 0x3A},
                          {SDL_SCANCODE_LGUI, 0x3B},
                          {SDL_SCANCODE_KP_PERIOD, 0x41},
                          {SDL_SCANCODE_KP_ENTER, 0x4C},
                          {SDL_SCANCODE_KP_0, 0x52},
                          {SDL_SCANCODE_KP_9, 0x5C},
                          {SDL_SCANCODE_F1, 0x7A},
                          {SDL_SCANCODE_UP, 0x7E},
                          {SDL_SCANCODE_DELETE, 0x75},
                          {SDL_SCANCODE_APPLICATION, kNoKeyCode},
                          {-1, kNoKeyCode},
                          {SDL_NUM_SCANCODES, kNoKeyCode}};
    for (const Case& entry : cases)
        EXPECT_EQ(ScancodeToKeyCode(entry.scancode), entry.keyCode) << "scancode " << entry.scancode;
    // The keypad range includes both its ends, 0x41 and 0x5C; the neighbours on either side must
    // be refused.
    EXPECT_TRUE(IsKeypadKeyCode(0x41));
    EXPECT_TRUE(IsKeypadKeyCode(0x5C));
    EXPECT_FALSE(IsKeypadKeyCode(0x40));
    EXPECT_FALSE(IsKeypadKeyCode(0x5D));
}

// Ctrl is Command, Shift Shift, Caps Lock alpha lock, Alt Option, Super Control; Num Lock nothing.
TEST(KeyCodes, ModifierMapping) {
    struct Case {
        UInt16 sdl;
        UInt16 mac;
    };
    // Left and right keys share one Mac bit, and KMOD_MODE counts as Option. The last row shows
    // that bits are mapped one by one and joined, with Num Lock adding nothing.
    const Case cases[] = {{KMOD_LCTRL, cmdKey},    {KMOD_RCTRL, cmdKey},
                          {KMOD_LSHIFT, shiftKey}, {KMOD_RSHIFT, shiftKey},
                          {KMOD_CAPS, alphaLock},  {KMOD_LALT, optionKey},
                          {KMOD_RALT, optionKey},  {KMOD_MODE, optionKey},
                          {KMOD_LGUI, controlKey}, {KMOD_NUM, 0},
                          {KMOD_NONE, 0},          {KMOD_LCTRL | KMOD_LSHIFT | KMOD_NUM, cmdKey | shiftKey}};
    for (const Case& entry : cases)
        EXPECT_EQ(ModifiersFromSdl(entry.sdl), entry.mac) << "SDL modifiers " << entry.sdl;
}

// Sequences of strokes through one KeyTranslate state, and what each stroke answers.
TEST(KeyTranslate, UsLayoutAndDeadKeys) {
    struct Case {
        const char* name;
        std::vector<UInt16> strokes;
        std::vector<UInt32> answers;
    };
    // An answer holds up to two characters: the low 16 bits the last one, the high 16 bits one
    // that comes before it. Option-e answers 0 and waits. A following e joins it into 0x8E, while
    // t cannot be joined, so the accent 0xAB and the t come out together. A second option-e pushes
    // out the first accent, leaves the low half empty and waits itself. With Command held nothing
    // waits, and a release (0x80) answers its character but leaves the waiting accent alone.
    const Case cases[] = {
        {"plain a", {Stroke(kA)}, {'a'}},
        {"shift a", {Stroke(kA, shiftKey)}, {'A'}},
        {"caps lock a", {Stroke(kA, alphaLock)}, {'A'}},
        {"option a", {Stroke(kA, optionKey)}, {0x8C}},
        {"option shift a", {Stroke(kA, optionKey | shiftKey)}, {0x81}},
        {"command a", {Stroke(kA, cmdKey)}, {'a'}},
        {"control a", {Stroke(kA, controlKey)}, {0x01}},
        {"return", {Stroke(kReturn)}, {0x0D}},
        {"keypad 9", {Stroke(0x5C)}, {'9'}},
        {"keypad enter", {Stroke(0x4C)}, {0x03}},
        {"option-e alone", {Stroke(kE, optionKey)}, {0}},
        {"option-e e", {Stroke(kE, optionKey), Stroke(kE)}, {0, 0x8E}},
        {"option-e shift e", {Stroke(kE, optionKey), Stroke(kE, shiftKey)}, {0, 0x83}},
        {"option-e t", {Stroke(kE, optionKey), Stroke(kT)}, {0, 0xAB << 16 | 't'}},
        {"option-e space", {Stroke(kE, optionKey), Stroke(kSpace)}, {0, 0xAB}},
        {"option-e option-e",
         {Stroke(kE, optionKey), Stroke(kE, optionKey), Stroke(kE)},
         {0, 0xAB << 16, 0x8E}},
        {"option-` a", {Stroke(kGrave, optionKey), Stroke(kA)}, {0, 0x88}},
        {"option-i o", {Stroke(kI, optionKey), Stroke(0x1F)}, {0, 0x99}},
        {"option-u y", {Stroke(kU, optionKey), Stroke(kY)}, {0, 0xD8}},
        {"option-n shift n", {Stroke(kN, optionKey), Stroke(kN, shiftKey)}, {0, 0x84}},
        {"option-n e", {Stroke(kN, optionKey), Stroke(kE)}, {0, 0xF7 << 16 | 'e'}},
        {"command option-e is no dead key", {Stroke(kE, cmdKey | optionKey), Stroke(kE)}, {'e', 'e'}},
        {"a release changes nothing", {Stroke(kE, optionKey), Stroke(kT, 0x80), Stroke(kE)}, {0, 't', 0x8E}},
    };
    // The script variable is an integer that carries the address of the key layout, hence the
    // cast. A null result would mean that no layout is installed.
    const void* layout = reinterpret_cast<const void*>(GetScriptVariable(smRoman, smKCHRCache));
    ASSERT_NE(layout, nullptr);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A fresh state for each case; otherwise a dead key left waiting by one case, such as
        // "option-e alone", would change the first answer of the next.
        UInt32 state = 0;
        // The loop indexes answers by stroke number, so a row with too few answers has to stop the
        // test first.
        ASSERT_EQ(entry.strokes.size(), entry.answers.size());
        for (std::size_t index = 0; index < entry.strokes.size(); ++index)
            EXPECT_EQ(KeyTranslate(layout, entry.strokes[index], &state), entry.answers[index])
                << "stroke " << index;
    }
}

// A dead key waits in the state; the next stroke clears it.
TEST(KeyTranslate, StateCarriesTheDeadKey) {
    UInt32 state = 0;
    // No layout is passed here, and the dead key must work just as it does with the cached one.
    EXPECT_EQ(KeyTranslate(nullptr, Stroke(kE, optionKey), &state), 0u);
    // Only "not zero" is checked: the value that stands for a waiting dead key is KeyTranslate's
    // own business, and zero alone has a fixed meaning, nothing waiting.
    EXPECT_NE(state, 0u);
    EXPECT_EQ(KeyTranslate(nullptr, Stroke(kT), &state), UInt32(0xAB << 16 | 't'));
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(GetScriptManagerVariable(smKeyScript), smRoman);
    // 99 stands for a selector that is not known; the answer is 0 and not an error code.
    EXPECT_EQ(GetScriptVariable(smRoman, 99), 0);
}
