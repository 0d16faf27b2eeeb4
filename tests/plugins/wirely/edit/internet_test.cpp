// The internet plug-in's authoring build reaches the same natives: a download reported
// through Idle, a failed upload, the online test and the dial-up natives, and the
// network library's missing start reported to the application object, here a recording
// stand-in the test installs as gApplication, whose REPORTERROR raises what it was given
// (NONE otherwise: then nothing is sent).
#define QEL_STUB_QUALIFIED
#include "EditWirely_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace W = qel_module_EditWirely;

namespace {
constexpr const char* kWirelyModule = "EditWirely";
} // namespace

#include "../run/wirely_fixture.h"

namespace wirely_test {
namespace {

class EditWirely : public WirelyTest {};

TEST_F(EditWirely, TransfersReportThroughIdle) {
    loopback_http::Server server("edited");
    ASSERT_EQ(create({text(server.URL()), text(path("got"))}).code, 0);
    EXPECT_EQ(send(kRequest, W::Q_STARTDOWNLOAD, {text(server.URL()), text(path("got"))}).code, 0);
    ASSERT_TRUE(idleUntilDone());
    expectReports(W::Q_TESTDOWNLOADED, 0, server.URL(), 1);
    EXPECT_EQ(fileBytes(folder / "got"), "edited");
    ASSERT_EQ(create({text("ftp://127.0.0.1:1/"), text(path("missing"))}).code, 0);
    EXPECT_EQ(transfer(W::Q_UPLOAD).code, 0);
    EXPECT_EQ(idle(), 1);
    expectReports(W::Q_TESTUPLOADED, fnfErr, "ftp://127.0.0.1:1/", 1);
}

TEST_F(EditWirely, QueueNatives) {
    const char* old = getenv("OSTREL_ONLINE_PROBE");
    const std::string saved = old != nullptr ? old : "";
    setenv("OSTREL_ONLINE_PROBE", "127.0.0.1", 1);
    EXPECT_EQ(send(kQueue, W::Q_ISONLINE).answer, qel::makeBoolean(true));
    if (old != nullptr)
        setenv("OSTREL_ONLINE_PROBE", saved.c_str(), 1);
    else
        unsetenv("OSTREL_ONLINE_PROBE");
    EXPECT_EQ(send(kQueue, W::Q_CONNECT).answer, qel::makeBoolean(false));
    EXPECT_EQ(send(kQueue, W::Q_PING, {text(std::string(1024, 'h'))}).answer, qel::makeBoolean(false));
    EXPECT_EQ(send(kPlugin, W::Q_INITIALIZERUNTIME, {integer(1)}).code, 0);
    EXPECT_EQ(send(kPlugin, W::Q_TERMINATERUNTIME, {integer(1)}).code, 0);
}

TEST_F(EditWirely, AMissingNetworkLibraryIsReportedToTheApplicationObject) {
    toolbox::net::SetOpenTransportAvailable(false);
    EXPECT_EQ(send(kQueue, W::Q_INITIALIZEDATA).code, -2800); // no application object: no report
    makeScripted(kRun, "cRecordingApplication");
    setApplication(roots[kRun]);
    EXPECT_EQ(send(kRun, W::Q_REPORTERROR, {integer(1), text("other")}).code, 1);
    EXPECT_EQ(send(kQueue, W::Q_INITIALIZEDATA).code, 1000000 + 2800);
    toolbox::net::SetOpenTransportAvailable(true);
    setApplication(gqVoid);
    EXPECT_EQ(send(kQueue, W::Q_INITIALIZEDATA).code, 0);
}

} // namespace
} // namespace wirely_test
