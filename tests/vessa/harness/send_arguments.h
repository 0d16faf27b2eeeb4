// Arguments of a send written in a test before the send is made: a text becomes a new
// STRING in a rooted scratch slot and a root's object is read only when the send is made,
// after every text was made, so no object moves between being read and being sent.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qel/heap.h"
#include "qel/kernel.h"
#include "qel/text.h"

namespace harness {

// One argument: the object in roots[root], a text made into a STRING at send time, or a value.
struct SendArgument {
    int root = -1;
    std::optional<std::string> text;
    qel::Value value{};
};
inline SendArgument textArgument(std::string bytes) {
    return SendArgument{-1, std::move(bytes), gqVoid};
}
inline SendArgument valueArgument(qel::Value value) {
    return SendArgument{-1, std::nullopt, value};
}
inline SendArgument rootArgument(int root) {
    return SendArgument{root, std::nullopt, gqVoid};
}

// The values of the arguments, called inside a run: the texts made into STRINGs held in
// scratch (room slots), then every argument read.
inline std::vector<qel::Value> makeSendArguments(qel::Machine* machine,
                                                 const std::vector<SendArgument>& arguments,
                                                 qel::Value* scratch, int room, const qel::Value* roots) {
    int next = 0;
    std::vector<int> slotOf;
    for (const SendArgument& argument : arguments) {
        if (!argument.text) {
            slotOf.push_back(-1);
            continue;
        }
        EXPECT_LT(next, room) << "too many texts in one send";
        if (next >= room) {
            slotOf.push_back(-1);
            continue;
        }
        fqFromString(machine, argument.text->data(), static_cast<int32_t>(argument.text->size()));
        scratch[next] = machine->accumulator;
        slotOf.push_back(next++);
    }
    std::vector<qel::Value> values;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const SendArgument& argument = arguments[index];
        values.push_back(slotOf[index] >= 0   ? scratch[slotOf[index]]
                         : argument.root >= 0 ? roots[argument.root]
                                              : argument.value);
    }
    return values;
}

} // namespace harness
