// REALFORMAT and the real operators' functions through real sends. Expected REALs are
// exact single-precision values: where the operators narrow to single precision (the
// radians, an inverse function's angle) the last bits show it.

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "harness.h"

namespace {

using harness::HarnessTest;
using qel::Value;

// The payload is the float's own bit pattern, not a converted number: 1.0f travels as 0x3F800000.
// The sign of -0.0f and the bits of a NaN therefore reach the operator unchanged.
Value real(float x) {
    return qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(x));
}

class RealArithmetic : public HarnessTest {
  protected:
    // EXECUTETYPE(NONE, x[, y]) of a new instance of the operator class; the REAL answer,
    // or NaN after a raise (whose code lands in raised).
    float execute(uint16_t operatorClass, float x, std::optional<float> y = {}, int32_t* raised = nullptr) {
        // A raise skips the assignment below, so this start value survives. NaN equals nothing,
        // itself included, so a caller comparing the answer with a number fails as well.
        float answer = std::numeric_limits<float>::quiet_NaN();
        int32_t code = run([&] {
            Value op = qel::fqCreate(machine, operatorClass);
            // The operand count follows whether y was given, not its value: a y of 0.0f still
            // makes the three-argument send.
            Value result =
                y ? qel::fqSendFor(machine, qel::kTagReal, Q_EXECUTETYPE, op, {gqVoid, real(x), real(*y)})
                  : qel::fqSendFor(machine, qel::kTagReal, Q_EXECUTETYPE, op, {gqVoid, real(x)});
            answer = std::bit_cast<float>(result.payload);
        });
        if (raised) *raised = code;
        // Without raised, a nonzero code fails the test here. A caller passing raised takes over
        // that check and must look at the code itself.
        EXPECT_TRUE(raised || code == 0) << operatorClass << " " << x;
        return answer;
    }
    std::string format(float value, int32_t precision) {
        std::string text;
        EXPECT_EQ(run([&] {
                      // The answer becomes a std::string inside the run, so no heap object is
                      // needed once the run has ended.
                      text = textOf(qel::fqSendFor(machine, qel::kTagObject, Q_REALFORMAT,
                                                   qel::fqCreate(machine, Q_CGETFORMATREALOP),
                                                   {real(value), qel::makeInteger(precision)}));
                  }),
                  0);
        return text;
    }
};

TEST_F(RealArithmetic, FunctionsOfTheRealOperators) {
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        uint16_t operatorClass;
        float x;
        float expected;
    };
    // Angles are in degrees. Half of pi narrowed to a float lies just above the true value, so the
    // cosine of 90 is a tiny negative number and the tangent a huge negative one. Rounding takes
    // halves away from zero: 1.5 gives 2, -1.5 gives -2. e to the 100th, about 2.7e43, exceeds the
    // largest float and becomes infinity.
    const Case cases[] = {
        {Q_CSETREALARCCOSINEOP, 2.0f, 0.0f}, // clamped to 1
        {Q_CSETREALARCCOSINEOP, -1.0f, 180.0f},
        {Q_CSETREALARCSINEOP, -3.0f, -90.0f},
        {Q_CSETREALARCSINEOP, 0.11f, 6.315315246582031f}, // the angle narrowed before the degrees
        {Q_CSETREALARCTANGENTOP, 1.0f, 45.0f},
        {Q_CSETREALARCTANGENTOP, 1e30f, 90.0f}, // no clamp
        {Q_CSETREALCEILINGOP, 1.2f, 2.0f},
        {Q_CSETREALCEILINGOP, -1.2f, -1.0f},
        {Q_CSETREALFLOOROP, -1.2f, -2.0f},
        {Q_CSETREALCOSINEOP, 0.0f, 1.0f},
        {Q_CSETREALCOSINEOP, 90.0f, -4.371138828673793e-08f}, // narrowed radians, 14-digit pi
        {Q_CSETREALSINEOP, 7.0f, 0.12186934798955917f},
        {Q_CSETREALSINEOP, -90.0f, -1.0f},
        {Q_CSETREALTANGENTOP, 45.0f, 1.0f},
        {Q_CSETREALTANGENTOP, 90.0f, -22877332.0f},
        {Q_CSETREALEXPONENTIALOP, -1.0f, 0.3678794503211975f},
        {Q_CSETREALEXPONENTIALOP, 100.0f, infinity}, // returned as it comes
        {Q_CSETREALLOGARITHMOP, 1.0f, 0.0f},
        {Q_CSETREALROUNDOP, -1.2f, -1.0f},
        {Q_CSETREALROUNDOP, -1.5f, -2.0f},
        {Q_CSETREALROUNDOP, 1.5f, 2.0f},
        {Q_CSETREALROUNDOP, 2.4999f, 2.0f},
        {Q_CSETREALROUNDOP, 0.49999997f, 0.0f}, // x + 0.5 in double: a float sum would give 1
        {Q_CSETREALROUNDOP, -0.49999997f, 0.0f},
        {Q_CSETREALSQUAREOP, -1.5f, 2.25f},
        {Q_CSETREALSQUAREOP, 3.0f, 9.0f},
        {Q_CSETREALSQUAREROOTOP, 0.0f, 0.0f},
        {Q_CSETREALSQUAREROOTOP, 2.25f, 1.5f},
    };
    // The comparison has no tolerance, so a difference in the last bit fails; only the sign of a
    // zero goes unnoticed, since -0.0f equals 0.0f.
    for (const Case& row : cases)
        EXPECT_EQ(execute(row.operatorClass, row.x), row.expected) << row.operatorClass << " of " << row.x;

    EXPECT_EQ(execute(Q_CSETREALPOWEROP, 2.0f, 10.0f), 1024.0f);
    EXPECT_EQ(execute(Q_CSETREALPOWEROP, 9.0f, 0.5f), 3.0f);
    // A negative base with a fractional exponent answers NaN without raising. Because raised is
    // not passed, execute also demands code 0, which tells this NaN from the one a raise leaves
    // behind.
    EXPECT_TRUE(std::isnan(execute(Q_CSETREALPOWEROP, -8.0f, 1.0f / 3.0f)));
    // The clamp to the range -1 to 1 must let NaN through instead of turning it into a limit.
    EXPECT_TRUE(std::isnan(execute(Q_CSETREALARCCOSINEOP, std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(RealArithmetic, LogarithmAndSquareRootOutsideTheirDomainRaise) {
    struct Case {
        uint16_t operatorClass;
        float x;
    };
    // Negative zero counts as zero for the logarithm, and -1e-30f shows that even a tiny negative
    // operand is refused by the square root. Zero itself has a root, as the table of the previous
    // test shows.
    const Case cases[] = {{Q_CSETREALLOGARITHMOP, 0.0f},
                          {Q_CSETREALLOGARITHMOP, -1.0f},
                          {Q_CSETREALLOGARITHMOP, -0.0f},
                          {Q_CSETREALSQUAREROOTOP, -1.0f},
                          {Q_CSETREALSQUAREROOTOP, -1e-30f}};
    for (const Case& row : cases) {
        // Starting from 0 makes a send that does not raise fail the comparison below.
        int32_t raised = 0;
        execute(row.operatorClass, row.x, std::nullopt, &raised);
        EXPECT_EQ(raised, qel::kRuntimeFailure) << row.operatorClass << " of " << row.x;
    }
    // An operand that is no REAL.
    EXPECT_EQ(run([&] {
                  // This send bypasses execute, which would wrap the operand as a REAL. The
                  // INTEGER 2 is not converted.
                  qel::fqSend(machine, Q_EXECUTETYPE, qel::fqCreate(machine, Q_CSETREALFLOOROP),
                              {gqVoid, qel::makeInteger(2)});
              }),
              qel::kRuntimeFailure);
}

TEST_F(RealArithmetic, RealFormatAnswersTheWholeText) {
    struct Case {
        float value;
        int32_t precision;
        std::string text;
    };
    // Precision is the number of decimals, held between 0 and 64: -1 and INT32_MIN both act as 0,
    // and 100 yields 64 zeros after the point. Infinity has no decimals, so its precision leaves
    // no trace.
    const Case cases[] = {
        {1.0f, 0, "1"},
        {1.0f, 3, "1.000"},
        {2.5f, 2, "2.50"},
        {0.1f, 10, "0.1000000015"}, // the REAL widened to double
        // Longer than 15 characters: answered whole.
        {1e30f, 2, "1000000015047466219876688855040.00"},
        {-3.0e38f, 0, "-300000000549775575777803994281145270272"},
        {1.0f, -1, "1"},
        {1.0f, INT32_MIN, "1"},
        {1.0f, 100, "1." + std::string(64, '0')},
        {std::numeric_limits<float>::infinity(), 2, "inf"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(format(row.value, row.precision), row.text) << row.value << " / " << row.precision;
}

} // namespace
