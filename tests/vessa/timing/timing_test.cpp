// The performance probe and the scheduler's clock on the harness's ManualClock: 64-bit
// times in HI/LO pairs, the report line, the tick counter and the 64-bit conversions.

#include <toolbox/clock.h>

#include <array>
#include <optional>

#include "harness.h"

namespace {

using harness::HarnessTest;
using qel::Value;

// The halves of a 64-bit time as the fields hold them.
std::pair<Value, Value> halves(int64_t time) {
    const auto bits = static_cast<uint64_t>(time);
    return {qel::makeInteger(static_cast<int32_t>(bits >> 32)), qel::makeInteger(static_cast<int32_t>(bits))};
}

class Timing : public HarnessTest {
  protected:
    // The 64-bit time in fields hi and lo of the value in roots[0].
    int64_t wide(uint16_t hi, uint16_t lo) {
        int64_t time = 0;
        EXPECT_EQ(run([&] {
                      const auto high =
                          static_cast<uint32_t>(qel::integerOf(qel::fqGetField(machine, roots[0], hi)));
                      const auto low =
                          static_cast<uint32_t>(qel::integerOf(qel::fqGetField(machine, roots[0], lo)));
                      time = static_cast<int64_t>(uint64_t{high} << 32 | low);
                  }),
                  0);
        return time;
    }
    // Sends message (no argument) to the value in roots[0].
    void send(uint16_t message) {
        EXPECT_EQ(run([&] { qel::fqSend(machine, message, roots[0]); }), 0);
    }

    // DOCOMMENT of a sample with the index, time and duration.
    std::string comment(int32_t index, int64_t time, int64_t duration) {
        std::string line;
        EXPECT_EQ(run([&] {
                      roots[1] = qel::fqCreate(machine, Q_CPERFORMANCESAMPLE);
                      qel::fqPutField(machine, roots[1], Q_INDEX, qel::makeInteger(index));
                      qel::fqPutField(machine, roots[1], Q_HITIME, halves(time).first);
                      qel::fqPutField(machine, roots[1], Q_LOTIME, halves(time).second);
                      qel::fqPutField(machine, roots[1], Q_HIDURATION, halves(duration).first);
                      qel::fqPutField(machine, roots[1], Q_LODURATION, halves(duration).second);
                      line = textOf(qel::fqSendFor(machine, qel::kTagObject, Q_DOCOMMENT, roots[1]));
                  }),
                  0);
        return line;
    }

    // A cTestScheduler with CURRENTTICK current and the tick scale (NONE when missing),
    // in roots[0].
    void makeScheduler(int32_t current, std::optional<int32_t> scale = 1000) {
        EXPECT_EQ(run([&] {
                      roots[0] = qel::fqCreate(machine, Q_CTESTSCHEDULER);
                      qel::fqPutField(machine, roots[0], Q_CURRENTTICK, qel::makeInteger(current));
                      qel::fqPutField(machine, roots[0], Q_TICKSCALE,
                                      scale ? qel::makeInteger(*scale) : gqVoid);
                  }),
                  0);
    }
    // COMPUTETICK and COMPUTETIME sent to roots[0]: the INTEGER answer, or, with raised,
    // the code raised there.
    int32_t computeTick(const std::array<int32_t, 5>& a, int32_t* raised = nullptr) {
        return integerAnswer(raised, [&] {
            return qel::fqSendFor(machine, qel::kTagInteger, Q_COMPUTETICK, roots[0],
                                  {qel::makeInteger(a[0]), qel::makeInteger(a[1]), qel::makeInteger(a[2]),
                                   qel::makeInteger(a[3]), qel::makeInteger(a[4])});
        });
    }
    int32_t computeTime(const std::array<int32_t, 4>& a, int32_t* raised = nullptr) {
        return integerAnswer(raised, [&] {
            return qel::fqSendFor(machine, qel::kTagInteger, Q_COMPUTETIME, roots[0],
                                  {qel::makeInteger(a[0]), qel::makeInteger(a[1]), qel::makeInteger(a[2]),
                                   qel::makeInteger(a[3])});
        });
    }
    template <typename Send> int32_t integerAnswer(int32_t* raised, Send&& sendIt) {
        int32_t answer = 0;
        int32_t code = run([&] { answer = qel::integerOf(sendIt()); });
        if (raised) *raised = code;
        EXPECT_TRUE(raised || code == 0);
        return answer;
    }
};

// STARTTIME and SAMPLETIME on the named object itself (kernel heap: the natives take the
// writer lock for their writes and give it back) and on a copy.
TEST_F(Timing, SamplesCountMicrosecondsSinceTheStart) {
    for (bool named : {true, false}) {
        EXPECT_EQ(run([&] {
                      roots[0] = qel::fqFetch(machine, Q_OPERFORMANCE);
                      if (!named) roots[0] = qel::fqSend(machine, Q_DUB, roots[0]);
                  }),
                  0);
        // A start whose low half has its top bit set: LO reads unsigned.
        const uint64_t start = 0x180000010ull + MicrosecondsNow();
        clock.AdvanceMicroseconds(start - MicrosecondsNow());
        send(Q_STARTTIME);
        EXPECT_EQ(wide(Q_HISTARTTIME, Q_LOSTARTTIME), static_cast<int64_t>(start));
        EXPECT_EQ(wide(Q_HITIME, Q_LOTIME), 0);
        EXPECT_EQ(wide(Q_HIDURATION, Q_LODURATION), 0);

        send(Q_SAMPLETIME);
        EXPECT_EQ(wide(Q_HITIME, Q_LOTIME), 0);
        clock.AdvanceMicroseconds(1500);
        send(Q_SAMPLETIME);
        EXPECT_EQ(wide(Q_HITIME, Q_LOTIME), 1500);
        EXPECT_EQ(wide(Q_HIDURATION, Q_LODURATION), 1500);
        clock.AdvanceMicroseconds(0x80000000ull);
        send(Q_SAMPLETIME);
        EXPECT_EQ(wide(Q_HITIME, Q_LOTIME), 0x80000000ll + 1500);
        EXPECT_EQ(wide(Q_HIDURATION, Q_LODURATION), 0x80000000ll);
        EXPECT_EQ(run([&] { EXPECT_LT(qel::integerOf(qel::fqGetField(machine, roots[0], Q_LOTIME)), 0); }),
                  0);
    }
    // The writer lock was given back: the named object refuses a plain write again.
    EXPECT_EQ(run([&] {
                  qel::fqPutField(machine, qel::fqFetch(machine, Q_OPERFORMANCE), Q_HITIME,
                                  qel::makeInteger(1));
              }),
              qel::kRuntimeFailure);
}

TEST_F(Timing, CommentsDropWholeMinutes) {
    struct Case {
        int32_t index;
        int64_t time, duration;
        std::string line;
    };
    const Case cases[] = {
        {7, 65'250'000, 500'000, "[007] 05:250 - 00:500 -"},
        {12, (61 * 60 + 2) * 1'000'000ll + 5'000, 999, "[012] 02:005 - 00:000 -"},
        {1234, 59'999'999, 60'000'000, "[1234] 59:999 - 00:000 -"},
        // A time whose low half has its top bit set: 2^31 us is 35 min 47.483648 s.
        {0, 0x80000000ll, 0xFFFFFFFFll, "[000] 47:483 - 34:967 -"},
        {3, 0x100000000ll * 1000 + 1, 0, "[003] 47:296 - 00:000 -"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(comment(row.index, row.time, row.duration), row.line) << row.line;
}

TEST_F(Timing, CountTickCountsMillisecondsFromInitializeTick) {
    makeScheduler(55);
    clock.AdvanceMicroseconds(123'456'789);
    send(Q_INITIALIZETICK);
    EXPECT_EQ(run([&] { EXPECT_EQ(qel::fqGetField(machine, roots[0], Q_CURRENTTICK), qel::makeInteger(0)); }),
              0);
    for (auto [advance, ticks] : {std::pair{0ull, 0}, {999ull, 0}, {1ull, 1}, {2'500'000ull, 2501}}) {
        clock.AdvanceMicroseconds(advance);
        Value answer{};
        EXPECT_EQ(run([&] { answer = qel::fqSend(machine, Q_COUNTTICK, roots[0]); }), 0);
        EXPECT_EQ(answer, qel::makeInteger(ticks));
    }
}

// INITIALIZETICK seeds the generator with the tick count: the draws that follow are those
// of SEED with that count.
TEST_F(Timing, InitializeTickSeedsTheGeneratorWithTheTickCount) {
    makeScheduler(0);
    clock.AdvanceTicks(4321);
    auto draws = [&] {
        std::vector<Value> values;
        EXPECT_EQ(run([&] {
                      roots[1] = qel::fqCreate(machine, Q_CRANDOMCOMMAND);
                      for (int draw = 0; draw < 4; ++draw)
                          values.push_back(
                              qel::fqSend(machine, Q_GETVALUE, roots[1],
                                          {qel::makeInteger(0), qel::makeInteger(INT32_MAX - 1)}));
                  }),
                  0);
        return values;
    };
    send(Q_INITIALIZETICK);
    const std::vector<Value> afterTick = draws();
    EXPECT_EQ(run([&] {
                  qel::fqSend(machine, Q_SEED, qel::fqCreate(machine, Q_CRANDOMCOMMAND),
                              {qel::makeInteger(static_cast<int32_t>(TickCount()))});
              }),
              0);
    EXPECT_EQ(draws(), afterTick);
}

TEST_F(Timing, ComputeTickConvertsMediaTimeToTicks) {
    struct Case {
        int32_t current, scale;
        int32_t fromTime, fromScale, toTime, toScale, rate;
        int32_t tick;
    };
    const Case cases[] = {
        {70, 1000, 5, 600, 5, 600, 100, 70}, // toTime = fromTime: the current tick
        {70, 1000, 0, 600, 600, 600, 100, 1070},
        {70, 1000, 0, 600, 600, 600, 200, 570},
        {70, 1000, 0, 600, 600, 600, 50, 2070},
        {70, 1000, 0, 600, 600, 600, -100, -930},
        {0, 1000, 1, 3, 2, 3, 100, 333},   // 1000/3 = 333, 2000/3 = 666
        {0, 1000, 0, 3, -1, 3, 100, -333}, // toward zero, not -334
        {0, 0, 5, 1, 9, 1, 100, 0},        // a tick scale of 0 is no divisor here
        // 64-bit products, their low 32 bits answered.
        {7, 1000, 0, 1, INT32_MAX, 1, 1, -99993},
        // (2^31 - 1)^2 * 100 wraps modulo 2^64.
        {7, INT32_MAX, 0, 1, INT32_MAX, 1, 1, 107},
    };
    for (const Case& row : cases) {
        makeScheduler(row.current, row.scale);
        EXPECT_EQ(computeTick({row.fromTime, row.fromScale, row.toTime, row.toScale, row.rate}), row.tick)
            << row.fromTime << "/" << row.fromScale << " -> " << row.toTime << "/" << row.toScale << " at "
            << row.rate;
    }
}

TEST_F(Timing, ComputeTimeConvertsTicksToMediaTime) {
    struct Case {
        int32_t current, scale;
        int32_t time, mediaScale, rate, startTick;
        int32_t reached;
    };
    const Case cases[] = {
        {500, 1000, 40, 600, 100, 500, 39}, // startTick = CURRENTTICK: time - 1
        {1000, 1000, 40, 600, 100, 0, 639},
        {1000, 1000, 40, 600, 50, 0, 339},
        {1, 1000, 40, 600, 150, 0, 39},           // 1 * 150 / 100 = 1, * 600 / 1000 = 0
        {-1, 1000, 40, 600, 100, 0, 39},          // -600 / 1000 = 0: toward zero
        {INT32_MAX, 1, 0, 1, 100, INT32_MIN, -2}, // d = 2^32 - 1 in 64 bits, less 1: -2
        // d = 2^31 * 200 / 100 * -2^31 = -2^63; divided by -1 it wraps to itself.
        {INT32_MAX, -1, 5, INT32_MIN, 200, -1, 4},
    };
    for (const Case& row : cases) {
        makeScheduler(row.current, row.scale);
        EXPECT_EQ(computeTime({row.time, row.mediaScale, row.rate, row.startTick}), row.reached)
            << row.current << " from " << row.startTick << " at " << row.rate;
    }
}

TEST_F(Timing, ZeroDivisorsAndWrongTickScalesRaise) {
    struct TickCase {
        std::optional<int32_t> scale;
        std::array<int32_t, 5> arguments;
    };
    const TickCase tickCases[] = {
        {1000, {0, 0, 1, 1, 100}}, // fromScale
        {1000, {0, 1, 1, 0, 100}}, // toScale
        {1000, {0, 1, 1, 1, 0}},   // rate
        {std::nullopt, {0, 1, 1, 1, 100}},
    };
    for (const TickCase& row : tickCases) {
        makeScheduler(10, row.scale);
        int32_t raised = 0;
        computeTick(row.arguments, &raised);
        EXPECT_EQ(raised, qel::kRuntimeFailure);
    }
    for (std::optional<int32_t> scale : {std::optional<int32_t>(0), std::optional<int32_t>()}) {
        makeScheduler(10, scale);
        int32_t raised = 0;
        computeTime({0, 600, 100, 0}, &raised);
        EXPECT_EQ(raised, qel::kRuntimeFailure);
    }
}

} // namespace
