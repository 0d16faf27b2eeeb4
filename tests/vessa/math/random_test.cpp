// Random integers through real sends: ranges of one number, reversed and whole-INTEGER
// ranges, the seeding natives, and the reseeded draws of GETSYSTEMRANDOMINTEGER.

#include <toolbox/clock.h>

#include <cstdlib>
#include <set>

#include "harness.h"

namespace {

using harness::HarnessTest;
using qel::Value;

class RandomNumbers : public HarnessTest {
  protected:
    // message(low, high) to a new instance of the class id; the INTEGER answer.
    int32_t draw(uint16_t classId, uint16_t message, int32_t low, int32_t high) {
        Value answer{};
        EXPECT_EQ(run([&] {
                      answer =
                          qel::fqSendFor(machine, qel::kTagInteger, message, qel::fqCreate(machine, classId),
                                         {qel::makeInteger(low), qel::makeInteger(high)});
                  }),
                  0);
        return qel::integerOf(answer);
    }
    int32_t value(int32_t low, int32_t high) { return draw(Q_CRANDOMCOMMAND, Q_GETVALUE, low, high); }
    int32_t systemValue(int32_t low, int32_t high) {
        return draw(Q_CSETINTEGERRANDOMOP, Q_GETSYSTEMRANDOMINTEGER, low, high);
    }
    // Seeds through SEED of a cRandomCommand.
    void seed(int32_t seed) {
        EXPECT_EQ(run([&] {
                      qel::fqSend(machine, Q_SEED, qel::fqCreate(machine, Q_CRANDOMCOMMAND),
                                  {qel::makeInteger(seed)});
                  }),
                  0);
    }
};

// GETVALUE is low + the generator's next number modulo the range's size, the size worked
// out in 64 bits; the reference numbers come from the same C library generator.
TEST_F(RandomNumbers, GetValueMapsTheNextNumberOntoTheRange) {
    struct Case {
        int32_t low, high;
        int64_t expected(int64_t r) const { return high < low ? high : low + r % (int64_t{high} - low + 1); }
    };
    const Case cases[] = {
        {5, 5},
        {10, 3},
        {-10, 10},
        {0, INT32_MAX},
        {-1, INT32_MAX},        // 2^31 + 1 numbers
        {INT32_MIN, INT32_MAX}, // 2^32 numbers
        {INT32_MIN, -1},
    };
    for (int32_t seedValue : {1, 77, -5}) {
        for (const Case& row : cases) {
            // The same generator serves the test: its reference number first, then the seed.
            std::srand(static_cast<unsigned>(seedValue));
            const int64_t r = std::rand();
            seed(seedValue);
            EXPECT_EQ(value(row.low, row.high), row.expected(r)) << row.low << ".." << row.high;
        }
    }
}

// SEED and the environment's seed setter seed the same generator the same way.
TEST_F(RandomNumbers, BothSeedingNativesRestartTheSameSequence) {
    auto sequence = [&] {
        std::vector<int32_t> values;
        for (int count = 0; count < 5; ++count)
            values.push_back(value(0, 1'000'000));
        return values;
    };
    seed(-123456);
    const std::vector<int32_t> first = sequence();
    EXPECT_EQ(run([&] {
                  qel::fqSend(machine, Q_SETVALUETYPE, qel::fqFetch(machine, Q_ORANDOMSEEDENVIRONMENTSETTER),
                              {qel::makeInteger(-123456)});
              }),
              0);
    EXPECT_EQ(sequence(), first);
    EXPECT_EQ(std::set<int32_t>(first.begin(), first.end()).size(), first.size());
}

TEST_F(RandomNumbers, SystemDrawsStayInTheirRange) {
    EXPECT_EQ(systemValue(42, 42), 42);
    EXPECT_EQ(systemValue(10, -3), -3);
    EXPECT_EQ(systemValue(INT32_MAX, INT32_MIN), INT32_MIN);
    // Tick counts around 2^30 make about half of the draws negative: those are drawn again.
    clock.AdvanceTicks(1u << 30);
    std::set<int32_t> seen;
    for (int count = 0; count < 300; ++count) {
        const int32_t number = systemValue(1, 6);
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 6);
        seen.insert(number);
        clock.AdvanceTicks(1);
    }
    EXPECT_EQ(seen.size(), 6u);
    // The whole INTEGER range has a draw too.
    for (int count = 0; count < 20; ++count)
        systemValue(INT32_MIN, INT32_MAX);
}

// At a tick count of 2^31 every draw plus the count is negative; the draw still ends,
// inside the range.
TEST_F(RandomNumbers, SystemDrawsEndWhenEveryDrawIsNegative) {
    clock.AdvanceTicks(0x80000000u);
    for (auto [low, high] : {std::pair{1, 6}, {-5, 5}, {0, 0x7FFFFFFE}}) {
        const int32_t number = systemValue(low, high);
        EXPECT_GE(number, low);
        EXPECT_LE(number, high);
    }
}

TEST_F(RandomNumbers, ArgumentsOfTheWrongKindRaise) {
    for (uint16_t classId : {Q_CRANDOMCOMMAND, Q_CSETINTEGERRANDOMOP}) {
        const uint16_t message = classId == Q_CRANDOMCOMMAND ? Q_GETVALUE : Q_GETSYSTEMRANDOMINTEGER;
        EXPECT_EQ(run([&] {
                      qel::fqSend(machine, message, qel::fqCreate(machine, classId),
                                  {qel::makeInteger(1), qel::makeBoolean(true)});
                  }),
                  qel::kRuntimeFailure);
    }
}

} // namespace
