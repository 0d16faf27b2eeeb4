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

#include "../../../toolbox/images/image_fixtures.h"
#include "host_stub.h"
#include "plugin_test.h"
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

class FilmixTest : public harness::PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        roots[7] = loadPlugin(kFilmix); // the service object gQTStuff
    }

    // ---- Sends in a build's module frame ----

    // The answer of a send in the build's module that must not raise.
    Value sendFx(uint16_t id, Value receiver, std::initializer_list<Value> arguments = {}) {
        Value answer{};
        EXPECT_EQ(sendIn(kFilmix, id, receiver, arguments, &answer), 0);
        return answer;
    }
    // A field of object, and its new value, by a constant of the build.
    Value fieldFx(Value object, uint16_t id) { return fieldIn(kFilmix, object, id); }
    void setFieldFx(Value object, uint16_t id, Value value) { setFieldIn(kFilmix, object, id, value); }

    // ---- Host objects ----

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
};

} // namespace filmix_test
