// What tests of a plug-in's natives share: sends, fields and instances in a frame of a
// loaded module (whose Q_ constants they use), host objects and byte buffers registered
// until the test ends, and the pixels of the worlds the natives drew into.
#pragma once

#include <toolbox/gworld.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "../../toolbox/images/image_fixtures.h"
#include "native_test.h"
#include "qel/handles.h"

namespace harness {

class PluginTest : public NativeTest {
  protected:
    void TearDown() override {
        for (auto cleanup = cleanups.rbegin(); cleanup != cleanups.rend(); ++cleanup)
            (*cleanup)();
        cleanups.clear();
        NativeTest::TearDown();
    }

    // ---- Sends in a module's frame ----

    // The code the send of message id (a constant of module) to receiver raises, 0 when none;
    // its answer in `answer`.
    int32_t sendIn(const char* module, uint16_t id, Value receiver, std::initializer_list<Value> arguments,
                   Value* answer = nullptr) {
        Value result{};
        const int32_t code = runIn(module, [&] { result = qel::fqSend(machine, id, receiver, arguments); });
        if (answer != nullptr) *answer = result;
        return code;
    }
    // A field of object, and its new value, by a constant of module.
    Value fieldIn(const char* module, Value object, uint16_t id) {
        Value value{};
        EXPECT_EQ(runIn(module, [&] { value = qel::fqGetField(machine, object, id); }), 0);
        return value;
    }
    void setFieldIn(const char* module, Value object, uint16_t id, Value value) {
        EXPECT_EQ(runIn(module, [&] { qel::fqPutField(machine, object, id, value); }), 0);
    }
    // A new instance of a class of module.
    Value createIn(const char* module, uint16_t id) {
        Value object{};
        EXPECT_EQ(runIn(module, [&] { object = qel::fqCreate(machine, id); }), 0);
        return object;
    }

    // ---- Host objects ----

    // Registers object under kind until the test ends (then cleanup releases both).
    uint32_t keep(uint32_t kind, void* object, std::function<void()> dispose) {
        uint32_t id = 0;
        EXPECT_EQ(run([&] { id = fqRegisterHandle(machine, kind, object); }), 0);
        cleanups.push_back([this, id, kind, dispose] {
            run([&] { fqReleaseHandle(machine, id, kind); });
            dispose();
        });
        return id;
    }
    // A POINTER to a byte buffer (the handle table's one buffer kind, as the memory loaders
    // hand over data) holding a copy of bytes; released and freed after the test.
    Value bufferPointer(const std::vector<unsigned char>& bytes) {
        auto* copy = new unsigned char[bytes.size() + 1]; // never a null address
        std::copy(bytes.begin(), bytes.end(), copy);
        uint32_t id = 0;
        EXPECT_EQ(run([&] { id = fqRegisterBuffer(machine, copy, uint32_t(bytes.size())); }), 0);
        cleanups.push_back([this, id, copy] {
            run([&] { fqReleaseHandle(machine, id, qel::kBufferHandleKind); });
            delete[] copy;
        });
        return qel::makeValue(qel::kTagPointer, id);
    }

    // ---- Pixels ----

    static std::uint32_t& pixelOf(GWorldPtr world, int x, int y) {
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + y * world->pixMap.rowBytes)[x];
    }
    static image_test::Picture pictureOf(GWorldPtr world) {
        const int width = world->portRect.right, height = world->portRect.bottom;
        image_test::Picture picture{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.argb.push_back(pixelOf(world, x, y));
        return picture;
    }

    // The Values of an ARRAY (empty for anything else).
    static std::vector<Value> elementsOfArray(Value array) {
        if (!qel::isHeapObject(array)) return {};
        qel::HeapHeader* header = qel::headerOf(array);
        auto* first = reinterpret_cast<const Value*>(qel::dataOf(header));
        return std::vector<Value>(first, first + header->dataSize / sizeof(Value));
    }

    std::vector<std::function<void()>> cleanups;
};

} // namespace harness
