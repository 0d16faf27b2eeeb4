// What the region tests share besides the harness's native-test helpers: new cRegion
// objects and the toolbox region behind one.
#pragma once

#include <toolbox/regions.h>
#include <vessa/host_kinds.h>

#include <cstdint>
#include <set>

#include "host_stub.h"
#include "native_test.h"

namespace regions_test {

using harness::Argument;
using harness::immediate;
using harness::rooted;
using harness::Send;
using qel::Value;

class RegionTest : public harness::NativeTest {
  protected:
    // Disposes of every region a send gave an object and nothing has disposed of since.
    void TearDown() override {
        for (uint32_t id : regionIds)
            run([&] {
                auto* region = static_cast<RgnHandle>(fqLookupHandle(machine, id, vessa::kRegionKind));
                fqReleaseHandle(machine, id, vessa::kRegionKind);
                DisposeRgn(region);
            });
        NativeTest::TearDown();
    }
    void noteObject(Value object) override {
        Value data{};
        if (run([&] { data = qel::fqGetField(machine, object, Q_DATA); }) == 0 && data.tag == qel::kTagHandle)
            regionIds.insert(data.payload);
    }

    // A new cRegion with both fields NONE.
    Value newRegionObject() { return create(Q_CREGION); }
    // A new cRegion holding the rectangle.
    Value rectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
        return send(Q_WITHRECTANGLE, newRegionObject(),
                    {integer(x), integer(y), integer(width), integer(height)});
    }
    // The toolbox region in object's DATA (null, with a failure, when there is none).
    RgnHandle regionIn(Value object) {
        Value data = field(object, Q_DATA);
        EXPECT_EQ(data.tag, qel::kTagHandle);
        RgnHandle region = nullptr;
        EXPECT_EQ(run([&] {
                      region =
                          static_cast<RgnHandle>(fqLookupHandle(machine, data.payload, vessa::kRegionKind));
                  }),
                  0);
        return region;
    }

  private:
    std::set<uint32_t> regionIds; // regions the test's sends made
};

} // namespace regions_test
