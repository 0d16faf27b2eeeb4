// Decimal literals around the lengths where the scanner's short reading ends and the
// clamped one takes over: every length gives the value the digits say, clamped to 32 bits.

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class DecimalLiterals : public ParserFixture {};

TEST_F(DecimalLiterals, ValuesAcrossEveryDigitCount) {
    const std::pair<std::string, std::string> rows[] = {
        {"0", "(int 0)"},
        {"-0", "(int 0)"},
        {"7", "(int 7)"},
        {"007", "(int 7)"},
        {"-42", "(int -42)"},
        {"999999999", "(int 999999999)"},
        {"-999999999", "(int -999999999)"},
        {"1000000000", "(int 1000000000)"},
        {"-1000000000", "(int -1000000000)"},
        {"2147483647", "(int 2147483647)"},
        {"2147483648", "(int 2147483647)"},
        {"-2147483648", "(int -2147483648)"},
        {"-2147483649", "(int -2147483648)"},
        {"000000000012", "(int 12)"},
        {"99999999999999999999999", "(int 2147483647)"},
    };
    for (const auto& [literal, dump] : rows) {
        ParseOutcome outcome = parse("module is M end; object o is " + literal + ";");
        EXPECT_EQ(outcome.reports, std::vector<std::string>{}) << literal;
        ParseNode* object = firstChild(outcome.parser->objects);
        ASSERT_NE(object, nullptr) << literal;
        EXPECT_EQ(dumpTree(childAt(object, 2)), dump) << literal;
    }
}

} // namespace
