// The region-size alert, checked in each build's harness: a layer whose region outgrows the
// stored form makes CREATE answer false and shows the message once, between the host
// object's two modal-window messages (the window list in the authoring build, the
// application object in the playback build).
#pragma once

#include <toolbox/alerts.h>
#include <toolbox/display.h>

#include "layer_files.h"
#include "qel/futures.h"
#include "stratum_support.h"

namespace stratum_test {

inline constexpr const char* kRegionMessage =
    "The region is becoming bigger then 32Kbytes which is the limitation of the OS, so please turn off the "
    "region calculation for this layer or split the layer up.";

class RegionAlert : public StratumTest {
  protected:
    void SetUp() override {
        StratumTest::SetUp();
        toolbox::alerts::ClearRecordedAlerts();
    }
    void TearDown() override {
        toolbox::alerts::SetAlertAnswerer(nullptr);
        toolbox::alerts::ClearRecordedAlerts();
        run([&] {
            machine->accumulator = gqVoid;
            fqStoreID(machine, hostObject);
        });
        StratumTest::TearDown();
    }

    // roots[6] := a probe logging the modal messages, made the host object.
    void installProbe(uint16_t global) {
        hostObject = global;
        roots[6] = create(Q_CMODALPROBE);
        ASSERT_EQ(run([&] {
                      machine->accumulator = roots[6];
                      fqStoreID(machine, global);
                  }),
                  0);
    }
    // The probe's log as texts. Read in a frame of its own, as it is also read from inside
    // the alert, while CREATE runs.
    std::vector<std::string> log() {
        std::vector<std::string> texts;
        Value entries{};
        EXPECT_EQ(runIn(HARNESS_MODULE, [&] { entries = qel::fqGetField(machine, roots[6], Q_LOG); }), 0);
        for (Value entry : elementsOfArray(entries))
            texts.push_back(textOf(entry));
        return texts;
    }

    // Loads a document with a set holding one layer whose alpha has a dot on every other
    // pixel of every other row: its region's flattened form needs far more than 32767
    // bytes (each row differs from the one above at every dot).
    void checkAlert() {
        image_test::Picture board{256, 256, std::vector<std::uint32_t>(256 * 256)};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                board.at(x, y) = (x % 2 == 0 && y % 2 == 0) ? 0xFF102030u : 0x00102030u;
        PsdLayer layer, open, close;
        layer.picture = board;
        layer.name = "Board";
        open.boundary = close.boundary = true;
        close.name = "Set";
        std::vector<std::string> seen;
        toolbox::alerts::SetAlertAnswerer([&](const toolbox::alerts::AlertRecord&) {
            seen = log(); // what the host heard when the alert showed
            return DialogItemIndex{kAlertStdAlertOKButton};
        });
        Value answer{};
        ASSERT_EQ(createVariant(3, PsdDocument(256, 256, {open, layer, close}), false, &answer), 0);
        EXPECT_EQ(answer.tag, qel::kTagBoolean);
        EXPECT_EQ(answer.payload, 0u);
        const std::vector<toolbox::alerts::AlertRecord> alerts = toolbox::alerts::RecordedAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].type, 9999);
        EXPECT_EQ(alerts[0].message, kRegionMessage);
        EXPECT_EQ(alerts[0].explanation, "");
        EXPECT_EQ(seen, std::vector<std::string>({"before"}));
        EXPECT_EQ(log(), std::vector<std::string>({"before", "after"}));
    }

    uint16_t hostObject = 0;
};

} // namespace stratum_test
