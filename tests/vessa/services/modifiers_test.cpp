// gModifiers' CHANGEKEYS and key tests, the space bar and the beep, on a key map the tests
// set byte by byte (key k is bit k mod 8 of byte k div 8).

#include "services/key_map.h"

#include <toolbox/alerts.h>

#include <toolbox/events.h>

#include "harness.h"

namespace {

using harness::HarnessTest;
using qel::Value;
using vessa::KeyMap;

// Key maps spelled out: Command 0x37 is byte 6 bit 7, the space bar 0x31 byte 6 bit 1;
// Shift 0x38, Option 0x3A and Control 0x3B are bits 0, 2 and 3 of byte 7.
KeyMap keys(uint8_t byte6, uint8_t byte7) {
    KeyMap map{};
    map[6] = byte6;
    map[7] = byte7;
    return map;
}
const KeyMap kNoKey{};
const KeyMap kCommand = keys(0x80, 0x00);
const KeyMap kShift = keys(0x00, 0x01);
const KeyMap kOption = keys(0x00, 0x04);
const KeyMap kControl = keys(0x00, 0x08);
const KeyMap kShiftCommand = keys(0x80, 0x01);
const KeyMap kSpace = keys(0x02, 0x00);

// The four fields of gModifiers, in the order COMMANDKEY, CONTROLKEY, OPTIONKEY, SHIFTKEY.
const uint16_t kFields[] = {Q_COMMANDKEY, Q_CONTROLKEY, Q_OPTIONKEY, Q_SHIFTKEY};

class Modifiers : public HarnessTest {
  protected:
    void SetUp() override {
        HarnessTest::SetUp();
        toolbox::events::ClearKeyMap();
    }
    void TearDown() override {
        toolbox::events::ClearKeyMap();
        HarnessTest::TearDown();
    }
    // Holds exactly the keys of map in the event loop's key map.
    static void hold(const KeyMap& map) {
        toolbox::events::ClearKeyMap();
        for (unsigned code = 0; code < 128; ++code)
            if (vessa::isKeyDown(map, static_cast<uint8_t>(code))) toolbox::events::SetKeyDown(code, true);
    }

    // message sent to gModifiers (no argument); its answer.
    Value send(uint16_t message) {
        Value answer{};
        EXPECT_EQ(run([&] { answer = qel::fqSend(machine, message, qel::fqFetch(machine, Q_GMODIFIERS)); }),
                  0);
        return answer;
    }
    bool changeKeys(const KeyMap& map) {
        hold(map);
        Value answer = send(Q_CHANGEKEYS);
        EXPECT_EQ(answer.tag, qel::kTagBoolean);
        return answer.payload != 0;
    }
    // The four fields of gModifiers.
    std::vector<Value> fields() {
        std::vector<Value> values;
        EXPECT_EQ(run([&] {
                      for (uint16_t field : kFields)
                          values.push_back(
                              qel::fqGetField(machine, qel::fqFetch(machine, Q_GMODIFIERS), field));
                  }),
                  0);
        return values;
    }
    // Writes INTEGER marker into every field, so that a later write shows.
    void markFields(int32_t marker) {
        EXPECT_EQ(run([&] {
                      for (uint16_t field : kFields)
                          qel::fqPutField(machine, qel::fqFetch(machine, Q_GMODIFIERS), field,
                                          qel::makeInteger(marker));
                  }),
                  0);
    }
    static std::vector<Value> booleans(bool command, bool control, bool option, bool shift) {
        return {qel::makeBoolean(command), qel::makeBoolean(control), qel::makeBoolean(option),
                qel::makeBoolean(shift)};
    }
};

TEST_F(Modifiers, ChangeKeysWritesTheFieldsOnlyWhenTheKeysChanged) {
    changeKeys(kNoKey); // the last word is now 0, whatever ran before
    markFields(7);
    EXPECT_FALSE(changeKeys(kNoKey));
    EXPECT_EQ(fields(), std::vector<Value>(4, qel::makeInteger(7))) << "an unchanged word writes nothing";

    EXPECT_TRUE(changeKeys(kShiftCommand));
    EXPECT_EQ(fields(), booleans(true, false, false, true));
    markFields(8);
    EXPECT_FALSE(changeKeys(kShiftCommand));
    EXPECT_EQ(fields(), std::vector<Value>(4, qel::makeInteger(8)));

    // Each key reaches its own field; a key that is no modifier changes nothing.
    struct Case {
        KeyMap map;
        std::vector<Value> fields;
    };
    const Case cases[] = {
        {kControl, booleans(false, true, false, false)},      {kOption, booleans(false, false, true, false)},
        {kCommand, booleans(true, false, false, false)},      {kShift, booleans(false, false, false, true)},
        {keys(0xFF, 0x0D), booleans(true, true, true, true)}, {kNoKey, booleans(false, false, false, false)},
    };
    for (const Case& row : cases) {
        EXPECT_TRUE(changeKeys(row.map));
        EXPECT_EQ(fields(), row.fields);
    }
    EXPECT_FALSE(changeKeys(kSpace));
}

// The key tests read the keys of the moment and leave the fields and the last word alone.
TEST_F(Modifiers, KeyTestsReadTheKeysNow) {
    changeKeys(kNoKey);
    markFields(9);
    struct Case {
        uint16_t message;
        KeyMap down;
    };
    const Case cases[] = {{Q_TESTCOMMANDKEY, kCommand},
                          {Q_TESTCONTROLKEY, kControl},
                          {Q_TESTOPTIONKEY, kOption},
                          {Q_TESTSHIFTKEY, kShift}};
    for (const Case& row : cases) {
        hold(row.down);
        EXPECT_EQ(send(row.message), qel::makeBoolean(true)) << row.message;
        // Every other key down, this one up.
        hold(keys(static_cast<uint8_t>(~row.down[6]), static_cast<uint8_t>(~row.down[7])));
        EXPECT_EQ(send(row.message), qel::makeBoolean(false)) << row.message;
    }
    EXPECT_EQ(fields(), std::vector<Value>(4, qel::makeInteger(9)));
    // The last word is still the empty one.
    EXPECT_FALSE(changeKeys(kNoKey));

    for (const auto& [map, down] : {std::pair{kSpace, true}, std::pair{kCommand, false}}) {
        hold(map);
        Value answer{};
        EXPECT_EQ(run([&] {
                      answer = qel::fqSend(machine, Q_TESTSPACEBAR, qel::fqCreate(machine, Q_CUIWINDOWLIST));
                  }),
                  0);
        EXPECT_EQ(answer, qel::makeBoolean(down));
    }
}

TEST_F(Modifiers, BeepSoundsThirtyTicks) {
    const UInt32 before = toolbox::alerts::BeepCount();
    send(Q_BEEP);
    EXPECT_EQ(toolbox::alerts::BeepCount(), before + 1);
    EXPECT_EQ(toolbox::alerts::LastBeepDuration(), 30);
}

// The host's working copy lives in the machine heap; the named object keeps its values.
TEST_F(Modifiers, GModifiersIsAWritableCopyOfOModifiers) {
    changeKeys(kNoKey);
    EXPECT_TRUE(changeKeys(kShiftCommand));
    EXPECT_EQ(fields(), booleans(true, false, false, true));
    std::vector<Value> named;
    EXPECT_EQ(run([&] {
                  Value global = qel::fqFetch(machine, Q_GMODIFIERS);
                  EXPECT_EQ(qel::headerOf(global)->permanent, 0);
                  for (uint16_t field : kFields)
                      named.push_back(qel::fqGetField(machine, qel::fqFetch(machine, Q_OMODIFIERS), field));
              }),
              0);
    EXPECT_EQ(named, booleans(false, false, false, false));
    changeKeys(kNoKey);
}

} // namespace
