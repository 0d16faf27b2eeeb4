// Sends with text arguments for the URL and file system tests.
//
// Every argument is made as a STRING (or taken as the Value given) into a rooted stack
// slot first and read from there when the send is made (native_test.h), so collections
// forced at every allocation cannot leave a stale argument behind.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "host_stub.h"
#include "native_test.h"
#include "qel/errors.h"
#include "qel/interpreter.h"
#include "scratch_folder.h"

namespace urltest {

using qel::Value;

// An argument: a text (made a STRING) or a value as it is.
using Argument = std::variant<std::string, Value>;

// What a send ended with: its raise (0 for none) and its answer.
struct Answer {
    int32_t raised = 0;
    Value value{};
    std::string text; // the answer's text when it is a STRING
};

class SendTest : public harness::NativeTest {
  protected:
    // Sends message id to what receiver() answers (read once the arguments exist). Uses
    // roots[0] to roots[5]; roots[6] and roots[7] are the tests' own.
    Answer send(uint16_t id, const std::function<Value()>& receiver, const std::vector<Argument>& arguments) {
        harness::Send table{"", id, {}};
        EXPECT_EQ(run([&] {
                      for (std::size_t index = 0; index < arguments.size(); ++index)
                          roots[index] = std::holds_alternative<std::string>(arguments[index])
                                             ? string(std::get<std::string>(arguments[index]))
                                             : std::get<Value>(arguments[index]);
                  }),
                  0);
        for (std::size_t index = 0; index < arguments.size(); ++index)
            table.arguments.push_back(harness::rooted(static_cast<int>(index)));
        Value target{};
        EXPECT_EQ(run([&] { target = receiver(); }), 0);
        Answer answer;
        answer.raised = raisedBy(target, table);
        answer.value = answer.raised == 0 ? machine->accumulator : gqVoid;
        answer.text = textOf(answer.value);
        return answer;
    }
    // The same to the object of slot fetched.
    Answer sendTo(uint16_t fetched, uint16_t id, const std::vector<Argument>& arguments) {
        return send(
            id, [&] { return qel::fqFetch(machine, fetched); }, arguments);
    }
    // The same to the value of roots[slot].
    Answer sendToRoot(int slot, uint16_t id, const std::vector<Argument>& arguments) {
        return send(
            id, [&, slot] { return roots[slot]; }, arguments);
    }

    // A field of roots[slot].
    Value fieldOf(int slot, uint16_t id) { return field(roots[slot], id); }
    // Sets a field of roots[slot] to a text or a value.
    void setFieldOf(int slot, uint16_t id, const Argument& value) {
        EXPECT_EQ(run([&] {
                      roots[5] = std::holds_alternative<std::string>(value)
                                     ? string(std::get<std::string>(value))
                                     : std::get<Value>(value);
                      qel::fqPutField(machine, roots[slot], id, roots[5]);
                  }),
                  0);
    }
    // roots[slot] := a new instance of class id.
    void createIn(int slot, uint16_t id) { roots[slot] = create(id); }
};

} // namespace urltest
