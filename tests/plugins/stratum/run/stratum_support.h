// What the layered image plug-in's tests share: the build this harness loads, sends in a
// frame of its module (its Q_ constants), a stage made by the test (a cRuntime whose
// QuickTime offscreen is a world the test reads) with an image element on it, variants
// loaded from bytes, and layer collections the test builds itself, so that drawing is
// checked on pixels it chose. Host objects the test registers are released after it.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>
#include <vessa/host_kinds.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../../toolbox/images/image_fixtures.h"
#include "host_stub.h"
#include "layers/layer_collection.h"
#include "plugin_test.h"
#include "qel/handles.h"

#define QEL_STUB_QUALIFIED
#if OSTREL_EDITOR
#include "EditStratum_stub/plugin_stub.h"
#else
#include "RunStratum_stub/plugin_stub.h"
#endif
#undef QEL_STUB_QUALIFIED

namespace stratum_test {

using image_test::Argb;
using image_test::Picture;
using qel::Value;
#if OSTREL_EDITOR
namespace st = qel_module_EditStratum;
constexpr const char* kStratum = "EditStratum";
#else
namespace st = qel_module_RunStratum;
constexpr const char* kStratum = "RunStratum";
#endif

class StratumTest : public harness::PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        loadPlugin(kStratum);
    }

    // ---- Sends in the plug-in's module frame ----

    // The code the send of message id (a constant of the build) raises, 0 when none.
    int32_t sendSt(uint16_t id, Value receiver, std::initializer_list<Value> arguments,
                   Value* answer = nullptr) {
        return sendIn(kStratum, id, receiver, arguments, answer);
    }
    Value fieldSt(Value object, uint16_t id) { return fieldIn(kStratum, object, id); }
    void setFieldSt(Value object, uint16_t id, Value value) { setFieldIn(kStratum, object, id, value); }
    Value createSt(uint16_t id) { return createIn(kStratum, id); }

    // ---- Host objects ----

    // A world of width by height (pixel format 0 unless said) holding the picture's pixels.
    static GWorldPtr worldOf(const Picture& picture, OSType format = 0) {
        GWorldPtr world = nullptr;
        const Rect bounds{0, 0, SInt16(picture.height), SInt16(picture.width)};
        EXPECT_EQ(QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0), noErr);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                pixelOf(world, x, y) = picture.at(x, y);
        return world;
    }
    // A cRegion holding the region (null: a null HANDLE, no clip at all).
    Value regionObject(RgnHandle region) {
        Value data = qel::makeValue(qel::kTagHandle, 0);
        if (region != nullptr)
            data = qel::makeValue(qel::kTagHandle,
                                  keep(vessa::kRegionKind, region, [region] { DisposeRgn(region); }));
        Value object = create(Q_CREGION);
        setField(object, Q_DATA, data);
        return object;
    }

    // roots[0] := a stage whose QuickTime offscreen is the world (disposed after the test).
    void makeStage(GWorldPtr offscreen) {
        roots[0] = create(Q_CRUNTIME);
        const uint32_t id =
            keep(vessa::kGraphicsWorldKind, offscreen, [offscreen] { DisposeGWorld(offscreen); });
        setField(roots[0], Q_QTOFFSCREEN, qel::makeValue(qel::kTagPointer, id));
    }
    // roots[1] := an image element on the stage in roots[0], clipped to clip (null: no
    // clip region), with the mode and the colour (0 to 255 each).
    void makeElement(RgnHandle clip, int32_t mode, int32_t red = 0, int32_t green = 0, int32_t blue = 0) {
        roots[2] = regionObject(clip);
        roots[1] = create(Q_CIMAGEELEMENT);
        setField(roots[1], Q_RUNTIME, roots[0]);
        setField(roots[1], Q_CLIPREGION, roots[2]);
        setField(roots[1], Q_MODE, integer(mode));
        setField(roots[1], Q_RED, integer(red));
        setField(roots[1], Q_GREEN, integer(green));
        setField(roots[1], Q_BLUE, integer(blue));
        setField(roots[1], Q_DEBUGDRAWREGION, qel::makeBoolean(false));
    }

    // roots[index] := a variant whose DATA is a collection the test built: one record per
    // picture, with the format, at (0, 0), opaque and visible. Freed after the test unless
    // the test deletes it (deleted says so).
    stratum::LayerCollection* variantWith(int index, const std::vector<Picture>& pictures, SInt32 format) {
        stratum::LayerCollection* collection = stratum::ImageLayer_NewCollection(SInt32(pictures.size()));
        for (const Picture& picture : pictures) {
            stratum::LayerRecord& record = collection->records[collection->count++];
            record.width = picture.width;
            record.height = picture.height;
            record.flags = stratum::kLayerVisible;
            record.opacity = 255;
            record.format = format;
            record.image = worldOf(picture, k32ARGBPixelFormat);
        }
        uint32_t id = 0;
        EXPECT_EQ(run([&] { id = fqRegisterHandle(machine, vessa::kLayerCollectionKind, collection); }), 0);
        cleanups.push_back([this, id, collection] {
            // DELETE released the id and freed the collection when the test sent it.
            bool live = false;
            run([&] {
                fqLookupHandle(machine, id, vessa::kLayerCollectionKind);
                live = true;
            });
            if (!live) return;
            run([&] { fqReleaseHandle(machine, id, vessa::kLayerCollectionKind); });
            stratum::ImageLayer_Collection_Free(collection);
        });
        roots[index] = createSt(st::Q_CIMAGELAYERVARIANT);
        setFieldSt(roots[index], st::Q_DATA, qel::makeValue(qel::kTagPointer, id));
        return collection;
    }

    // BLIT(element in roots[1], x, y, width, height, offsetX, offsetY, NONE, NONE, layer,
    // opacity) to the variant in roots[variant]; answers the code raised.
    int32_t blit(int variant, Rect box, Value offsetX, Value offsetY, int32_t layer, int32_t opacity) {
        return sendSt(st::Q_BLIT, roots[variant],
                      {roots[1], integer(box.left), integer(box.top), integer(box.right - box.left),
                       integer(box.bottom - box.top), offsetX, offsetY, gqVoid, gqVoid, integer(layer),
                       integer(opacity)});
    }

    // roots[index] := a new variant sent CREATE(data, length, drawNow) with a buffer of
    // bytes (length: theirs unless given); answers the code raised, CREATE's answer in
    // *answer. A loaded collection is freed after the test.
    int32_t createVariant(int index, const std::vector<unsigned char>& bytes, bool drawNow,
                          Value* answer = nullptr, std::optional<int32_t> length = std::nullopt) {
        roots[index] = createSt(st::Q_CIMAGELAYERVARIANT);
        const Value block = bufferPointer(bytes);
        Value result{};
        const int32_t code = sendSt(
            st::Q_CREATE, roots[index],
            {block, integer(length ? *length : int32_t(bytes.size())), qel::makeBoolean(drawNow)}, &result);
        if (answer != nullptr) *answer = result;
        const Value data = code == 0 ? fieldSt(roots[index], st::Q_DATA) : gqVoid;
        if (data.tag == qel::kTagPointer && data.payload != 0)
            cleanups.push_back([this, data] {
                run([&] {
                    auto* collection = static_cast<stratum::LayerCollection*>(
                        fqLookupHandle(machine, data.payload, vessa::kLayerCollectionKind));
                    fqReleaseHandle(machine, data.payload, vessa::kLayerCollectionKind);
                    stratum::ImageLayer_Collection_Free(collection);
                });
            });
        return code;
    }
    // The collection a variant's DATA names (null when none is live).
    stratum::LayerCollection* collectionOf(int index) {
        const Value data = fieldSt(roots[index], st::Q_DATA);
        stratum::LayerCollection* collection = nullptr;
        if (data.tag != qel::kTagPointer) return nullptr;
        run([&] {
            collection = static_cast<stratum::LayerCollection*>(
                fqLookupHandle(machine, data.payload, vessa::kLayerCollectionKind));
        });
        return collection;
    }

    // The layer objects of the variant in roots[index].
    std::vector<Value> layers(int index) { return elementsOfArray(fieldSt(roots[index], st::Q_LAYERS)); }
    // Whether the region form in field `id` of layer `layer` of the variant in roots[3]
    // decodes through a cRegion's COORDINATESTODATA (made in roots[5]) to `expected`.
    ::testing::AssertionResult regionFieldDecodesTo(std::size_t layer, uint16_t id, RgnHandle expected) {
        roots[5] = create(Q_CREGION);
        setField(roots[5], Q_COORDINATES, fieldSt(layers(3)[layer], id));
        send(Q_COORDINATESTODATA, roots[5]);
        const Value data = field(roots[5], Q_DATA);
        if (data.tag != qel::kTagHandle) return ::testing::AssertionFailure() << "DATA is not a handle";
        RgnHandle decoded = nullptr;
        run([&] {
            decoded = static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
        });
        const bool same = decoded != nullptr && EqualRgn(decoded, expected);
        send(Q_TERMINATEDATA, roots[5]);
        if (decoded == nullptr) return ::testing::AssertionFailure() << "DATA names no region";
        return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "another region";
    }
};

} // namespace stratum_test
