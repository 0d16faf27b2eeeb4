// cMW_Alert, cMW_Clock, cMW_Collection and cMW_Color through their messages: scripted
// alerts, the clock under a fixed zone and wall clock, the folding of accented letters, a
// pixel of a painted offscreen world, and the colour picker answered by the test.
#include <toolbox/alerts.h>
#include <toolbox/color_picker.h>
#include <toolbox/date_time.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

#include <cstdlib>
#include <ctime>

#include "merrow_test.h"

namespace {

using namespace merrow_test;
namespace alerts = toolbox::alerts;
namespace picker = toolbox::colorpicker;

// The alert and colour picker answerers, the wall clock source and the TZ variable all outlive a
// single test, so what a test installs has to be undone in TearDown. Objects under test live in
// roots, where they stay reachable and are read again after each send.
class DesktopTest : public MerrowTest {
  protected:
    // Records left by an earlier test would upset the exact counts, such as the single pick
    // PickingColours expects.
    void SetUp() override {
        MerrowTest::SetUp();
        alerts::ClearRecordedAlerts();
        picker::ClearRecordedColorPicks();
    }
    void TearDown() override {
        alerts::SetAlertAnswerer({});
        picker::SetColorPickAnswerer({});
        // The clock test registers the address of a local ManualWallClock, so the source is reset
        // before the base class tears down.
        SetWallClockSource(nullptr);
        if (hadZone)
            setenv("TZ", savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps the zone it last parsed; changing the environment alone does not
        // make it read TZ again.
        tzset();
        MerrowTest::TearDown();
    }
    // Saves TZ only on the first call. The clock test calls this once per case, and a later save
    // would record a test zone as the original.
    void setZone(const char* zone) {
        if (!zoneSaved) {
            // The value is copied into a string because the setenv below may invalidate the
            // pointer getenv returned. The comma keeps both assignments under the one condition.
            if (const char* old = std::getenv("TZ")) savedZone = old, hadZone = true;
            zoneSaved = true;
        }
        setenv("TZ", zone, 1);
    }
    // Red, green, blue: the order in which the expected lists passed to integers are written.
    std::vector<Value> colourFields(Value colour) {
        return {fieldOf(colour, M::Q_RED), fieldOf(colour, M::Q_GREEN), fieldOf(colour, M::Q_BLUE)};
    }
    static std::vector<Value> integers(std::initializer_list<int32_t> numbers) {
        std::vector<Value> values;
        for (int32_t number : numbers)
            values.push_back(qel::makeInteger(number));
        return values;
    }

  private:
    // hadZone tells a TZ that was set but empty from one that was absent; savedZone is empty in
    // both cases.
    bool zoneSaved = false, hadZone = false;
    std::string savedZone;
};

// One alert's arguments: the three buttons' BOOLEANs and texts (NONE when absent).
struct AlertCase {
    const char* name;
    int32_t type;
    // A flag asks for a button even without a text, which then gets a standard one such as
    // "Cancel". A text alone is enough too: "three texts" has every flag false and still shows
    // three buttons.
    bool hasDefault, hasCancel, hasOther;
    std::optional<std::string> defaultText, cancelText, otherText;
    // The cancel number is also the answer when no alert can be shown: 2 gives 2, while 0 gives 1.
    int32_t defaultNumber, cancelNumber;
    DialogItemIndex pressed; // what the answerer presses (0: leave the default answer)
    // What the alert showed and answered.
    AlertType shownType;
    // Item numbers belong to the button's role, not its place: without a default button the list
    // starts at 2, as in {2, "Cancel"}, {3, "Other"}.
    std::vector<std::pair<DialogItemIndex, std::string>> buttons;
    int32_t answer;
    bool shown;
};

TEST_F(DesktopTest, ScriptedAlerts) {
    const AlertCase cases[] = {
        {"default only", 1, true, false, false, {}, {}, {}, 1, 0, 0, kAlertNoteAlert, {{1, "OK"}}, 1, true},
        {"three texts",
         2,
         false,
         false,
         false,
         "Save",
         "Don't",
         "Later",
         1,
         2,
         3,
         kAlertCautionAlert,
         {{1, "Save"}, {2, "Don't"}, {3, "Later"}},
         3,
         true},
        {"standard texts",
         0,
         true,
         true,
         true,
         {},
         {},
         {},
         1,
         2,
         2,
         kAlertStopAlert,
         {{1, "OK"}, {2, "Cancel"}, {3, "Don't Save"}},
         2,
         true},
        {"type 4 as a note",
         4,
         true,
         false,
         false,
         {},
         {},
         {},
         1,
         0,
         0,
         kAlertNoteAlert,
         {{1, "OK"}},
         1,
         true},
        {"absent buttons beside a text",
         3,
         false,
         true,
         false,
         {},
         {},
         "Other",
         1,
         2,
         3,
         kAlertPlainAlert,
         {{2, "Cancel"}, {3, "Other"}},
         3,
         true},
        {"unshowable: its cancel number", 1, false, false, false, {}, {}, {}, 1, 2, 0, 0, {}, 2, false},
        {"unshowable without a cancel: 1", 1, false, false, false, {}, {}, {}, 1, 0, 0, 0, {}, 1, false},
    };
    for (const AlertCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Cleared for each case, so that the size check below counts this case's alert alone.
        alerts::ClearRecordedAlerts();
        DialogItemIndex pressed = test.pressed;
        // The lambda holds its own copy of pressed because the answerer stays installed after this
        // iteration, until the next case or TearDown replaces it.
        alerts::SetAlertAnswerer([pressed](const alerts::AlertRecord& alert) {
            return pressed != 0 ? pressed : alert.defaultButton;
        });
        // An absent text travels as NONE, which is not the same as an empty text. The parameter
        // hides the helper text, hence the qualified call.
        auto optionalText = [](const std::optional<std::string>& text) {
            return text ? merrow_test::text(*text) : none();
        };
        roots[1] = make(M::Q_CMW_ALERT); // rooted: the texts made for the send may move it
        Outcome outcome =
            send(roots[1], M::Q_CUSTOMALERTAUX,
                 {integer(test.type), text("Message"), text("Explanation"), boolean(test.hasDefault),
                  boolean(test.hasCancel), boolean(test.hasOther), optionalText(test.defaultText),
                  optionalText(test.cancelText), optionalText(test.otherText), integer(test.defaultNumber),
                  integer(test.cancelNumber)});
        ASSERT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.answer, qel::makeInteger(test.answer));
        std::vector<alerts::AlertRecord> shown = alerts::RecordedAlerts();
        if (!test.shown) {
            // An unshowable alert may leave no record at all or one answered 0; both pass. Its
            // type and buttons are not compared.
            EXPECT_TRUE(shown.empty() || shown.back().answer == 0);
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].type, test.shownType);
        EXPECT_EQ(shown[0].message, "Message");
        EXPECT_EQ(shown[0].explanation, "Explanation");
        std::vector<std::pair<DialogItemIndex, std::string>> buttons;
        for (const alerts::AlertButton& button : shown[0].buttons)
            buttons.emplace_back(button.item, button.text);
        EXPECT_EQ(buttons, test.buttons);
    }
}

// Texts go through the kernel's conversion into 255 bytes: a longer one raises.
TEST_F(DesktopTest, AlertTextsOver255BytesRaise) {
    roots[1] = make(M::Q_CMW_ALERT);
    auto alert = [&](const std::string& message) {
        return send(roots[1], M::Q_CUSTOMALERTAUX,
                    {integer(0), text(message), text(""), boolean(true), boolean(false), boolean(false),
                     none(), none(), none(), integer(1), integer(0)})
            .code;
    };
    EXPECT_EQ(alert(std::string(255, 'm')), 0);
    EXPECT_NE(alert(std::string(256, 'm')), 0);
}

// Local date and time under a fixed zone: SETFIELDS(day, month, year, hour, minute,
// second), and Unix time + zone offset + 2,082,844,800 mod 2^32 in the INTEGER's bits.
TEST_F(DesktopTest, TheClockUnderAFixedZone) {
    struct Case {
        const char* zone;
        int64_t unixSeconds;
        int32_t day, month, year, hour, minute, second;
        // Seconds east of UTC, the opposite sign to the TZ string: "JST-9" is +32400, "EST5" is
        // -18000.
        int64_t zoneOffset;
    };
    const Case cases[] = {
        {"JST-9", 1709251198, 1, 3, 2024, 8, 59, 58, 9 * 3600}, // 2024-02-29 23:59:58 UTC
        {"EST5", 1709251198, 29, 2, 2024, 18, 59, 58, -5 * 3600},
        {"UTC0", 64638848, 19, 1, 1972, 3, 14, 8, 0},   // 2^31: negative from here on
        {"UTC0", 2212122495, 6, 2, 2040, 6, 28, 15, 0}, // the last second of the count
        {"UTC0", 2212122496, 6, 2, 2040, 6, 28, 16, 0}, // wraps to 0
    };
    ManualWallClock wall;
    SetWallClockSource(&wall);
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.zone) + " " + std::to_string(test.unixSeconds));
        setZone(test.zone);
        wall.Set(test.unixSeconds);
        // A new clock for each case, so no field can pass with a value left by the case before.
        roots[0] = make(M::Q_CMW_CLOCK);
        Value seconds = answer(roots[0], M::Q_UPDATESYSTEMTIME);
        // The sum is made in 64 bits and then cut to 32. For the Tokyo case 1709251198 + 32400 +
        // 2082844800 = 3792128398, which as a signed INTEGER is -502838898.
        auto expected = static_cast<uint32_t>(test.unixSeconds + test.zoneOffset + 2082844800);
        EXPECT_EQ(seconds, qel::makeInteger(static_cast<int32_t>(expected)));
        std::vector<Value> fields;
        for (uint16_t field : {M::Q_DAY, M::Q_MONTH, M::Q_YEAR, M::Q_HOUR, M::Q_MINUTE, M::Q_SECOND})
            fields.push_back(fieldOf(roots[0], field));
        EXPECT_EQ(fields, integers({test.day, test.month, test.year, test.hour, test.minute, test.second}));
    }
}

// Accented Latin-1 letters fold to their unaccented capital; ß, ×, ÷ and ASCII stay.
TEST_F(DesktopTest, FoldingAccentedLetters) {
    struct Case {
        std::string in, out;
    };
    // Only accented letters become capitals, so "abc" stays small. The third string needs its
    // explicit length to hold the zero byte; folding stops there, and the second \xC0 is lost.
    const Case cases[] = {
        {"\xC9\xE8\xE7\xE0", "EECA"},        {"\xDF\xD7\xF7", "\xDF\xD7\xF7"},
        {"abc XYZ \xBF", "abc XYZ \xBF"},    {"\xFF\xFD\xDE\xFE\xD0\xF0\xD1\xF8", "YYPPDDNO"},
        {std::string("\xC0\0\xC0", 3), "A"}, {"", ""},
    };
    roots[0] = make(M::Q_CMW_COLLECTION);
    for (const Case& test : cases)
        EXPECT_EQ(textAnswer(roots[0], M::Q_REPLACESPECIALCHARS, {text(test.in)}), test.out) << test.in;
}

// The pixel at (h, v) of the current port, components shifted right by 8; black outside.
TEST_F(DesktopTest, PixelOfAPaintedOffscreen) {
    GWorldPtr world = nullptr;
    // A Rect is top, left, bottom, right: this world is 20 pixels wide and 10 high, so h = 20 is
    // the first column outside.
    Rect bounds{0, 0, 10, 20};
    ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
    // The current port is saved first because GETPIXELCOLORAUX reads whichever port is current.
    GetGWorld(&saved, &savedDevice);
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    const RGBColor paint{0xAB00, 0x1200, 0xFF00};
    RGBForeColor(&paint);
    // Covers h 3 to 7 and v 2 to 4, since right and bottom are exclusive. The case (3, 2) is its
    // top left pixel.
    Rect box{2, 3, 5, 8};
    PaintRect(&box);
    roots[0] = make(M::Q_CMW_COLOR);
    struct Case {
        int32_t h, v;
        std::vector<Value> colour;
    };
    // 65536 + 4 keeps only its low 16 bits, giving h = 4, which lies inside the box.
    const std::vector<Case> cases = {
        {3, 2, integers({0xAB, 0x12, 0xFF})},
        {0, 0, integers({255, 255, 255})},
        {20, 0, integers({0, 0, 0})},
        {65536 + 4, 3, integers({0xAB, 0x12, 0xFF})}, // 16-bit coordinates
    };
    for (const Case& test : cases) {
        EXPECT_EQ(answer(roots[0], M::Q_GETPIXELCOLORAUX, {integer(test.h), integer(test.v)}), gqVoid);
        EXPECT_EQ(colourFields(roots[0]), test.colour) << test.h << "," << test.v;
    }
    // The old port is made current again before the world is disposed of, so the current port
    // never points at a freed world.
    SetGWorld(saved, savedDevice);
    DisposeGWorld(world);
}

// The picker opens on the colour given (components shifted left by 8) with the prompt;
// cancelled it answers false and writes the initial colour back; chosen, the new colour.
TEST_F(DesktopTest, PickingColours) {
    roots[0] = make(M::Q_CMW_COLOR);
    // An empty optional stands for the user cancelling.
    picker::SetColorPickAnswerer([](const picker::ColorPickRecord&) { return std::nullopt; });
    EXPECT_EQ(answer(roots[0], M::Q_PICKCOLORAUX, {text("Pick one"), integer(255), integer(0), integer(0)}),
              gqFalse);
    // 255 goes out as 0xFF00 and comes back as 255, so cancelling loses nothing of the initial
    // colour.
    EXPECT_EQ(colourFields(roots[0]), integers({255, 0, 0}));
    std::vector<picker::ColorPickRecord> picks = picker::RecordedColorPicks();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].prompt, "Pick one");
    EXPECT_EQ(picks[0].initial.red, 0xFF00);
    EXPECT_EQ(picks[0].initial.green, 0);
    EXPECT_EQ(picks[0].initial.blue, 0);

    picker::SetColorPickAnswerer([](const picker::ColorPickRecord&) {
        // The low bytes are not zero, to show that they are dropped without rounding: 0x56FF
        // becomes 0x56, not 0x57.
        return std::optional<RGBColor>(RGBColor{0x1234, 0x56FF, 0x9A00});
    });
    EXPECT_EQ(answer(roots[0], M::Q_PICKCOLORAUX, {text(""), integer(1), integer(2), integer(3)}), gqTrue);
    EXPECT_EQ(colourFields(roots[0]), integers({0x12, 0x56, 0x9A}));
    // The prompt has a size limit as the alert texts do: 256 bytes raise instead of being cut.
    EXPECT_EQ(
        send(roots[0], M::Q_PICKCOLORAUX, {text(std::string(256, 'p')), integer(1), integer(2), integer(3)})
            .code,
        qel::kRuntimeFailure);
}

} // namespace
