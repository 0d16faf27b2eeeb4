// What the table and XML plug-ins' harness tests share: a loaded plug-in module, sends in
// a frame of it whose text arguments become STRINGs in rooted slots at send time, classes
// of a test script that refine the plug-in's, bytes lent to natives as POINTERs, and the
// count of open file descriptors (nothing a native opens may stay open).
//
// Objects live in roots; a send names its receiver and arguments by root (or by an
// immediate value), so nothing moves between being read and being sent.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "qel/handles.h"
#include "qel/heap.h"
#include "qel/objects.h"
#include "send_arguments.h"

namespace plugin_test {

using qel::Value;

// One argument: a root's object, a text made into a STRING at send time, or a value.
using Arg = harness::SendArgument;
inline Arg rooted(int root) {
    return harness::rootArgument(root);
}
inline Arg text(std::string bytes) {
    return harness::textArgument(std::move(bytes));
}
inline Arg integer(int32_t n) {
    return harness::valueArgument(qel::makeInteger(n));
}
inline Arg value(Value v) {
    return harness::valueArgument(v);
}

// A message of the harness's own module (its constants resolve in the host's frame, not
// the plug-in's).
struct Host {
    uint16_t id;
};
inline Host host(uint16_t id) {
    return Host{id};
}

struct Outcome {
    int32_t code = 0;
    Value answer{};
    std::optional<std::string> bytes; // the answer's bytes when it is a STRING
};

// Bytes of the test's own, lent to natives as a POINTER (a buffer entry of their length).
struct LentBytes {
    std::vector<uint8_t> bytes;
    uint32_t id = 0;
    Value pointer() const { return qel::makeValue(qel::kTagPointer, id); }
};

inline int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class PluginTest : public harness::HarnessTest {
  protected:
    static constexpr int kScratch = 4;

    PluginTest(const char* module, const char* script, const char* scriptModule)
        : module_(module), script_(script), scriptModule_(scriptModule), scratch(fqUse(machine, kScratch)) {}

    void SetUp() override {
        HarnessTest::SetUp();
        loadPlugin(module_);
        folder = std::filesystem::temp_directory_path() /
                 (std::string(module_) + "-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        for (auto& lent : lentBytes)
            if (lent->id != 0) run([&] { fqReleaseHandle(machine, lent->id, qel::kBufferHandleKind); });
        std::filesystem::remove_all(folder);
        HarnessTest::TearDown();
    }

    // Sends message id to the object in root receiver (or to value when receiver is -1).
    Outcome send(int receiver, uint16_t id, const std::vector<Arg>& arguments = {}, Value target = gqVoid) {
        return sendIn(module_, receiver, id, arguments, target);
    }
    Outcome send(int receiver, Host message, const std::vector<Arg>& arguments = {}) {
        return sendIn(HARNESS_MODULE, receiver, message.id, arguments, gqVoid);
    }
    Outcome sendIn(const char* frameModule, int receiver, uint16_t id, const std::vector<Arg>& arguments,
                   Value target) {
        Outcome outcome;
        outcome.code = runIn(frameModule, [&] {
            std::vector<Value> values = materialize(arguments);
            outcome.answer = qel::fqSend(machine, id, receiver >= 0 ? roots[receiver] : target,
                                         std::span<const Value>(values));
            if (qel::isHeapObject(outcome.answer) && !qel::headerOf(outcome.answer)->holdsValues)
                outcome.bytes = bytesOf(outcome.answer);
        });
        return outcome;
    }
    // A new instance of the plug-in's class id in root.
    void make(int root, uint16_t classId) {
        ASSERT_EQ(runIn(module_, [&] { roots[root] = qel::fqCreate(machine, classId); }), 0);
    }
    // The plug-in's slot id (a named object...) in root.
    void fetch(int root, uint16_t id) {
        ASSERT_EQ(runIn(module_, [&] { roots[root] = qel::fqFetch(machine, id); }), 0);
    }
    // A new instance of class name of the test script in root.
    void makeScripted(int root, const std::string& name) {
        std::string path = scriptPath();
        std::string qualified = std::string(scriptModule_) + "!" + name;
        ASSERT_EQ(run([&] { roots[root] = newScripted(path, qualified, scratch); }), 0) << name;
    }
    Value field(int root, uint16_t id) { return fieldIn(module_, root, id); }
    Value field(int root, Host message) { return fieldIn(HARNESS_MODULE, root, message.id); }
    Value fieldIn(const char* frameModule, int root, uint16_t id) {
        Value read{};
        EXPECT_EQ(runIn(frameModule, [&] { read = qel::fqGetField(machine, roots[root], id); }), 0);
        return read;
    }
    void setField(int root, uint16_t id, Arg argument) { setFieldIn(module_, root, id, argument); }
    void setField(int root, Host message, Arg argument) {
        setFieldIn(HARNESS_MODULE, root, message.id, argument);
    }
    void setFieldIn(const char* frameModule, int root, uint16_t id, Arg argument) {
        ASSERT_EQ(runIn(frameModule,
                        [&] {
                            Value stored = materialize({argument}).front();
                            qel::fqPutField(machine, roots[root], id, stored);
                        }),
                  0);
    }
    // The texts of the ARRAY in the harness's field of the object in root (empty for NONE).
    std::vector<std::string> texts(int root, Host message) {
        std::vector<std::string> result;
        Value array = field(root, message);
        if (!qel::isHeapObject(array)) return result;
        qel::HeapHeader* header = qel::headerOf(array);
        Value* first = qel::slotsOf(header);
        for (uint32_t index = 0; index < qel::slotCountOf(header); ++index)
            result.push_back(bytesOf(first[index]));
        return result;
    }
    LentBytes& lend(const std::string& bytes) {
        lentBytes.push_back(std::make_unique<LentBytes>());
        LentBytes& lent = *lentBytes.back();
        lent.bytes.assign(bytes.begin(), bytes.end());
        if (lent.bytes.empty()) lent.bytes.reserve(1);
        EXPECT_EQ(run([&] {
                      lent.id = fqRegisterBuffer(machine, lent.bytes.data(),
                                                 static_cast<uint32_t>(lent.bytes.size()));
                  }),
                  0);
        return lent;
    }
    std::string fileUrl(const std::string& name) const { return "file://" + (folder / name).string(); }

    std::filesystem::path folder; // removed with everything in it after each test
    std::vector<std::unique_ptr<LentBytes>> lentBytes;

  private:
    std::vector<Value> materialize(const std::vector<Arg>& arguments) {
        return harness::makeSendArguments(machine, arguments, scratch, kScratch, roots);
    }
    // The script, written once per run.
    std::string scriptPath() {
        static std::string path;
        if (path.empty() || path.find(scriptModule_) == std::string::npos) {
            path = (std::filesystem::temp_directory_path() /
                    (std::string(scriptModule_) + "-" + std::to_string(getpid()) + ".q"))
                       .string();
            std::ofstream(path) << script_;
        }
        return path;
    }

    const char* module_;
    const char* script_;
    const char* scriptModule_;

  protected:
    Value* scratch; // rooted slots for the texts of a send
};

} // namespace plugin_test
