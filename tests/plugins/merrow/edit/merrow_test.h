// The utility plug-in in the harness: its bundle loaded from the authoring program's
// modules folder, messages sent in a frame of its own module (its Q_ constants), and the
// natives each send entered, as the plug-in's test-build entry hook reports them.
//
// Arguments are given as Args: a text becomes a new STRING in a rooted scratch slot, made
// before any argument is read, so no object moves between its making and the send.
#pragma once

#include <bit>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "send_arguments.h"
#include "qel/heap.h"

#define QEL_STUB_QUALIFIED
#include "EditMerrow_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace merrow_test {

namespace M = qel_module_EditMerrow;
using qel::Value;

// The natives entered since the last clear, oldest first.
std::vector<std::string>& enteredNatives();

// One argument of a send: a text made into a STRING at send time, or a value.
using Arg = harness::SendArgument;
inline Arg text(std::string bytes) {
    return harness::textArgument(std::move(bytes));
}
inline Arg value(Value v) {
    return harness::valueArgument(v);
}
inline Arg integer(int32_t n) {
    return value(qel::makeInteger(n));
}
inline Arg real(float f) {
    return value(qel::makeValue(qel::kTagReal, std::bit_cast<uint32_t>(f)));
}
inline Arg boolean(bool b) {
    return value(b ? gqTrue : gqFalse);
}
inline Arg none() {
    return value(gqVoid);
}
inline Arg character(uint32_t codePoint) {
    return value(qel::makeValue(qel::kTagCharacter, codePoint));
}

// What a send ended with: the code raised (0 for none), the answer, and the answer's bytes
// when it is a STRING.
struct Outcome {
    int32_t code = 0;
    Value answer{};
    std::optional<std::string> bytes;
};

class MerrowTest : public harness::HarnessTest {
  protected:
    MerrowTest() : scratch(fqUse(machine, kScratch)) {}
    void SetUp() override;

    // Sends message id to receiver (an object kept in a root, or an immediate or permanent
    // value) with the arguments, in a frame of the plug-in's module.
    Outcome send(Value receiver, uint16_t id, const std::vector<Arg>& arguments = {});
    // The same, expecting no raise.
    Value answer(Value receiver, uint16_t id, const std::vector<Arg>& arguments = {});
    std::string textAnswer(Value receiver, uint16_t id, const std::vector<Arg>& arguments = {});
    // A new instance of the plug-in's class id.
    Value make(uint16_t classId);
    // A new instance of class name of the tests' script (see merrow_test.cpp), which
    // refines the plug-in's classes with answers and re-entries a test arranges.
    Value makeScripted(const char* name);
    // The plug-in's named object id.
    Value object(uint16_t id);
    Value fieldOf(Value object, uint16_t id);
    void setFieldOf(Value object, uint16_t id, Arg value);
    // The bytes of each STRING of an ARRAY (empty for NONE).
    static std::vector<std::string> textsOf(Value array);
    // The items of an ARRAY (empty for NONE).
    static std::vector<Value> itemsOf(Value array);
    // The bytes of a STRING, NUL bytes included.
    static std::string bytesOf(Value string);

    static constexpr int kScratch = 12;
    Value plugin{};
    Value* scratch; // rooted slots for the texts of a send

  private:
    // Makes the texts in scratch slots and answers the argument values.
    std::vector<Value> materialize(const std::vector<Arg>& arguments);
};

} // namespace merrow_test
