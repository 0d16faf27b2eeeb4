// What the internet plug-in's harness tests share, for either build: a request of the
// test script's recording class (its DONE reports gathered in REPORTS), records made and
// transfers run by real sends, the reports read back, and the paths of a scratch folder.
//
// The includer names the build's stub namespace W and its module (kWirelyModule) before
// including this file.
#pragma once

#include <stdlib.h>
#include <toolbox/open_transport.h>
#include <toolbox/safe_transfers.h>
#include <toolbox/url_access.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "../../../toolbox/quicktime/loopback_http.h"
#include "../../../toolbox/urlaccess/loopback_servers.h"
#include "plugin_fixture.h"
#include "qel/futures.h"

namespace wirely_test {

using namespace plugin_test;
using qel::Value;

constexpr int kRequest = 0, kQueue = 1, kPlugin = 2, kRun = 3;

// The test script for a build: a request gathering what DONE reports in REPORTS (each as
// [message, error, url]), and an application object whose REPORTERROR raises 1000000 -
// code for the text of a missing network library and 1 for any other.
inline const char* recordingScript(const std::string& module) {
    static std::map<std::string, std::string> scripts;
    std::string& script = scripts[module];
    if (script.empty())
        script =
            "module " + module +
            "TestScript: 0;\n"
            "class cRecordingRequest is " +
            module +
            "!cInternetRequest; has\n"
            "    REPORTS;\n"
            "    DONE(message, error, url) do\n"
            "        if self.REPORTS = void then\n"
            "            self.REPORTS := [[message, error, url]];\n"
            "        else\n"
            "            self.REPORTS := self.REPORTS + [[message, error, url]];\n"
            "        end;\n"
            "    end;\n"
            "end;\n"
            "class cRecordingApplication is " +
            module +
            "!cInternetErrorReports; has\n"
            "    REPORTERROR(code, text) do\n"
            "        if text = \"Open Transport not available\" then KERNEL.Signal(1000000 - code); end;\n"
            "        KERNEL.Signal(1);\n"
            "    end;\n"
            "end;\n";
    return script.c_str();
}
inline const std::string kScriptModule = std::string(kWirelyModule) + "TestScript";

// One DONE report.
struct Report {
    Value message{};
    int32_t error = 0;
    std::string url;
};

class WirelyTest : public PluginTest {
  protected:
    WirelyTest() : PluginTest(kWirelyModule, recordingScript(kWirelyModule), kScriptModule.c_str()) {}
    void SetUp() override {
        PluginTest::SetUp();
        makeScripted(kRequest, "cRecordingRequest");
        fetch(kQueue, W::Q_GINTERNETREQUESTQUEUE);
        fetch(kPlugin, W::Q_OINTERNETPLUGIN);
    }
    void TearDown() override {
        EXPECT_EQ(send(kRequest, W::Q_DELETESTUFF).code, 0);
        toolbox::net::SetTransferLimits(limits);
        PluginTest::TearDown();
    }

    // A fresh request in kRequest holding a record made with the arguments (the request
    // before releases its record: a collected request would not).
    Outcome create(const std::vector<Arg>& arguments, uint16_t how = W::Q_CREATESTUFF) {
        EXPECT_EQ(send(kRequest, W::Q_DELETESTUFF).code, 0);
        makeScripted(kRequest, "cRecordingRequest");
        return send(kRequest, how, arguments);
    }
    // The request's transfer, run on this machine (it blocks until the transfer ends).
    Outcome transfer(uint16_t how) { return send(kRequest, how); }
    // Idle's answer (-1 when it raised).
    int idle() {
        Outcome outcome = send(kRequest, W::Q_IDLE);
        if (outcome.code != 0) return -1;
        return outcome.answer == qel::makeBoolean(true) ? 1 : 0;
    }
    // Idle until it answers true, at most ten seconds; whether it did.
    bool idleUntilDone() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (idle() == 1) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The elements of an ARRAY (none for anything else).
    static std::vector<Value> elements(Value array) {
        if (!qel::isHeapObject(array)) return {};
        qel::HeapHeader* header = qel::headerOf(array);
        Value* first = qel::slotsOf(header);
        return std::vector<Value>(first, first + qel::slotCountOf(header));
    }
    // The reports DONE recorded so far.
    std::vector<Report> reports() {
        std::vector<Report> result;
        for (Value one : elements(field(kRequest, host(Q_REPORTS)))) {
            std::vector<Value> parts = elements(one);
            if (parts.size() != 3) continue;
            result.push_back({parts[0], qel::integerOf(parts[1]), bytesOf(parts[2])});
        }
        return result;
    }
    // The MESSAGE value of a plug-in message.
    Value message(uint16_t id) {
        Value made{};
        EXPECT_EQ(runIn(kWirelyModule,
                        [&] {
                            fqFromMessage(machine, id);
                            made = machine->accumulator;
                        }),
                  0);
        return made;
    }
    // Checks that every report so far is message with error for url, and that there are count.
    void expectReports(uint16_t id, int32_t error, const std::string& url, std::size_t count) {
        std::vector<Report> got = reports();
        EXPECT_EQ(got.size(), count);
        for (const Report& report : got) {
            EXPECT_EQ(report.message, message(id));
            EXPECT_EQ(report.error, error);
            EXPECT_EQ(report.url, url);
        }
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }
    // gApplication (the host module's shared variable) := application, given back after;
    // answers the value it held.
    Value setApplication(Value application) {
        Value before{};
        EXPECT_EQ(run([&] {
                      before = qel::fqFetch(machine, Q_GAPPLICATION);
                      machine->accumulator = application;
                      fqStoreID(machine, Q_GAPPLICATION);
                      fqShareID(machine, Q_GAPPLICATION);
                  }),
                  0);
        return before;
    }

    toolbox::net::TransferLimits limits = toolbox::net::CurrentTransferLimits();
};

} // namespace wirely_test
