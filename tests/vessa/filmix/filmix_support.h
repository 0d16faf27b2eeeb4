// What the QuickTime plug-in's tests share: the build this harness loads, sends in a
// frame of its module (its Q_ constants), and a stage made by the test: a cRuntime
// whose QuickTime offscreen is a world the test reads, and cImageElements on it with a clip
// region, a mode and a colour. Host objects the test registers (worlds, regions, blocks)
// are released after each test.
#pragma once

#include <toolbox/components.h>
#include <toolbox/files.h>
#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <vessa/host_kinds.h>

#include <functional>
#include <string>
#include <vector>

#include "../../toolbox/images/image_fixtures.h"
#include "host_stub.h"
#include "native_test.h"
#include "qel/handles.h"

// The harness named RunVessa loads the playback build, the one named EditVessa the
// authoring build (it imports the authoring program's module); `fx` holds the constants of
// the build this harness loads.
#define QEL_STUB_QUALIFIED
#if OSTREL_EDITOR
#include "EditFilmix_stub/plugin_stub.h"
#else
#include "RunFilmix_stub/plugin_stub.h"
#endif
#undef QEL_STUB_QUALIFIED

namespace filmix_test {

using image_test::Argb;
using image_test::Picture;
using image_test::SamePixels;
using qel::Value;
#if OSTREL_EDITOR
namespace fx = qel_module_EditFilmix;
constexpr const char* kFilmix = "EditFilmix";
#else
namespace fx = qel_module_RunFilmix;
constexpr const char* kFilmix = "RunFilmix";
#endif

class FilmixTest : public harness::NativeTest {
  protected:
    void SetUp() override {
        NativeTest::SetUp();
        roots[7] = loadPlugin(kFilmix); // the service object gQTStuff
    }
    void TearDown() override {
        for (auto cleanup = cleanups.rbegin(); cleanup != cleanups.rend(); ++cleanup)
            (*cleanup)();
        cleanups.clear();
        NativeTest::TearDown();
    }

    // ---- Sends in a build's module frame ----

    // The code the send of message id (a constant of module) to receiver raises, 0 when none;
    // its answer in `answer`.
    int32_t sendIn(const char* module, uint16_t id, Value receiver, std::initializer_list<Value> arguments,
                   Value* answer = nullptr) {
        Value result{};
        int32_t code = runIn(module, [&] { result = qel::fqSend(machine, id, receiver, arguments); });
        if (answer != nullptr) *answer = result;
        return code;
    }
    // The answer of a send in the build's module that must not raise.
    Value sendFx(uint16_t id, Value receiver, std::initializer_list<Value> arguments = {}) {
        Value answer{};
        EXPECT_EQ(sendIn(kFilmix, id, receiver, arguments, &answer), 0);
        return answer;
    }
    // A field of object, and its new value, by a constant of the build.
    Value fieldFx(Value object, uint16_t id) {
        Value value{};
        EXPECT_EQ(runIn(kFilmix, [&] { value = qel::fqGetField(machine, object, id); }), 0);
        return value;
    }
    void setFieldFx(Value object, uint16_t id, Value value) {
        EXPECT_EQ(runIn(kFilmix, [&] { qel::fqPutField(machine, object, id, value); }), 0);
    }
    // A new instance of a class of a module.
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
    // A world (pixel format 0 unless said) of width by height, filled; disposed after the test.
    GWorldPtr newWorld(int width, int height, std::uint32_t fill, OSType format = 0) {
        GWorldPtr world = nullptr;
        const Rect bounds{0, 0, SInt16(height), SInt16(width)};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixelOf(world, x, y) = fill;
        return world;
    }
    static std::uint32_t& pixelOf(GWorldPtr world, int x, int y) {
        return reinterpret_cast<std::uint32_t*>(world->pixMap.baseAddr + y * world->pixMap.rowBytes)[x];
    }
    static Picture pictureOf(GWorldPtr world) {
        const int width = world->portRect.right, height = world->portRect.bottom;
        Picture picture{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.argb.push_back(pixelOf(world, x, y));
        return picture;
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
    // A POINTER to the world, registered until the test ends (which disposes of the world).
    Value worldPointer(GWorldPtr world) {
        return qel::makeValue(qel::kTagPointer,
                              keep(vessa::kGraphicsWorldKind, world, [world] { DisposeGWorld(world); }));
    }
    // A cRegion holding the rectangle (left, top, right, bottom).
    Value regionObject(const Rect& rect) {
        RgnHandle region = NewRgn();
        RectRgn(region, &rect);
        const Value data = qel::makeValue(qel::kTagHandle,
                                          keep(vessa::kRegionKind, region, [region] { DisposeRgn(region); }));
        Value object = create(Q_CREGION);
        setField(object, Q_DATA, data);
        return object;
    }

    // roots[0] := a stage whose QuickTime offscreen is the world.
    void makeStage(GWorldPtr offscreen) {
        roots[0] = create(Q_CRUNTIME);
        setField(roots[0], Q_QTOFFSCREEN, worldPointer(offscreen));
    }
    // roots[1] := an image element on the stage in roots[0], clipped to clip, with the mode
    // and the colour (0 to 255 each).
    void makeElement(const Rect& clip, int32_t mode, int32_t red = 0, int32_t green = 0, int32_t blue = 0) {
        roots[2] = regionObject(clip);
        roots[1] = create(Q_CIMAGEELEMENT);
        setField(roots[1], Q_RUNTIME, roots[0]);
        setField(roots[1], Q_CLIPREGION, roots[2]);
        setField(roots[1], Q_MODE, integer(mode));
        setField(roots[1], Q_RED, integer(red));
        setField(roots[1], Q_GREEN, integer(green));
        setField(roots[1], Q_BLUE, integer(blue));
    }

    // roots[index] := a new importer variant made from bytes; answers
    // CREATE's code. A successful variant is deleted after the test.
    int32_t importerVariant(int index, const std::vector<unsigned char>& bytes) {
        roots[index] = createIn(kFilmix, fx::Q_CQTIMAGEVARIANT);
        const Value block = bufferPointer(bytes);
        const int32_t code =
            sendIn(kFilmix, fx::Q_CREATE, roots[index], {block, integer(int32_t(bytes.size()))});
        if (code == 0) deleteAfterTest(index);
        return code;
    }
    // roots[index] := a bitmapped variant of the importer variant in roots[from], for mode;
    // its DEFAULTMODE is the importer variant's, as the image element sets it.
    int32_t bitmappedVariant(int index, int from, int32_t mode) {
        roots[index] = createIn(kFilmix, fx::Q_CQTBITMAPPEDIMAGEVARIANT);
        setFieldFx(roots[index], fx::Q_DEFAULTMODE, fieldFx(roots[from], fx::Q_DEFAULTMODE));
        const Value importer = fieldFx(roots[from], fx::Q_DATA);
        const int32_t code = sendIn(kFilmix, fx::Q_CREATE, roots[index], {importer, integer(mode)});
        if (code == 0) deleteAfterTest(index);
        return code;
    }

    // The Values of an ARRAY (empty for anything else).
    static std::vector<Value> elementsOfArray(Value array) {
        if (!qel::isHeapObject(array)) return {};
        qel::HeapHeader* header = qel::headerOf(array);
        auto* first = reinterpret_cast<const Value*>(qel::dataOf(header));
        return std::vector<Value>(first, first + header->dataSize / sizeof(Value));
    }

  private:
    // Sends DELETE to the variant in roots[index] after the test, unless its DATA is gone.
    void deleteAfterTest(int index) {
        Value data = fieldFx(roots[index], fx::Q_DATA);
        const bool isBitmap = data.tag == qel::kTagPointer;
        const uint32_t kind = isBitmap ? vessa::kGraphicsWorldKind : vessa::kComponentInstanceKind;
        cleanups.push_back([this, data, kind, isBitmap] {
            // The variant object may have moved or gone; release what its DATA held.
            run([&] {
                void* object = fqLookupHandle(machine, data.payload, kind);
                fqReleaseHandle(machine, data.payload, kind);
                if (isBitmap)
                    DisposeGWorld(static_cast<GWorldPtr>(object));
                else
                    CloseComponent(static_cast<ComponentInstance>(object));
            });
        });
    }

    std::vector<std::function<void()>> cleanups;
};

} // namespace filmix_test
