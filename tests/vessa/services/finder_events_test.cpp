// The Finder events helper through the live main machine: what the Finder receives, which
// status is raised, and that no descriptor outlives a send, whatever failed.

#include "services/finder_events.h"

#include <toolbox/appleevents.h>
#include <toolbox/files.h>

#include "harness.h"
#include "scratch_folder.h"

namespace {

using harness::HarnessTest;
using harness::LaunchLog;
using harness::ScratchFolder;
using toolbox::appleevents::LiveDescriptorCount;
using Launches = std::vector<std::vector<std::string>>;

class FinderEvents : public HarnessTest {
  protected:
    // Sends 'aevt' 'odoc' for document (with 'usin' application when not empty); answers
    // the code raised, checking that every descriptor was disposed of either way.
    int32_t openDocument(const std::string& document, const std::string& application = {},
                         AESendMode mode = kAENoReply) {
        const std::size_t live = LiveDescriptorCount();
        std::vector<vessa::FinderAlias> extras;
        if (!application.empty()) extras.push_back({keyAEUsing, application});
        int32_t code = run([&] {
            vessa::sendFinderEvent(machine, kCoreEventClass, kAEOpenDocuments, document, extras, mode);
        });
        EXPECT_EQ(LiveDescriptorCount(), live) << "descriptors left after sending " << document;
        return code;
    }

    ScratchFolder folder;
};

TEST_F(FinderEvents, OpenDocumentsReachesTheFinderAsArgumentVectors) {
    const std::string document = folder.write("my show; $(touch x) 'it'.qp");
    const std::string application = folder.write("Player \"app\"");
    struct Case {
        std::string application;
        AESendMode mode;
        Launches expected;
    };
    const Case cases[] = {
        {"", kAENoReply, {{"xdg-open", document}}},
        {application, kAENoReply, {{application, document}}},
        // A reply asked for is not read: the same launch, the same success.
        {application, kAEWaitReply, {{application, document}}},
    };
    for (const Case& row : cases) {
        LaunchLog log;
        EXPECT_EQ(openDocument(document, row.application, row.mode), 0) << row.application;
        EXPECT_EQ(log.launches, row.expected) << row.application;
    }
}

// A path naming nothing fails where its file reference is made, and nothing is sent.
TEST_F(FinderEvents, MissingItemsRaiseTheirStatusBeforeAnythingIsSent) {
    const std::string document = folder.write("present.qp");
    const std::string missing = folder.pathOf("absent.qp");
    const std::string notAFolder = document + "/inner.qp";
    struct Case {
        std::string document;
        std::string application;
        int32_t code;
    };
    const Case cases[] = {
        {missing, "", fnfErr},
        {document, missing, fnfErr},
        {missing, missing, fnfErr},
        {notAFolder, "", dirNFErr},
    };
    for (const Case& row : cases) {
        LaunchLog log;
        EXPECT_EQ(openDocument(row.document, row.application), row.code) << row.document;
        EXPECT_TRUE(log.launches.empty()) << row.document;
    }
}

// Once the event is sent, what the Finder makes of it is not reported.
TEST_F(FinderEvents, SentMeansSuccessWhateverTheFinderDoes) {
    const std::string document = folder.write("show.qp");
    LaunchLog log;
    log.answer = fnfErr;
    EXPECT_EQ(openDocument(document), 0);
    EXPECT_EQ(log.launches, (Launches{{"xdg-open", document}}));

    // An event the Finder does not handle is sent as well; it launches nothing.
    log.launches.clear();
    const std::size_t live = LiveDescriptorCount();
    const std::string destination = folder.pathOf("");
    const vessa::FinderAlias extras[] = {{MakeFourCharCode("insh"), destination}};
    EXPECT_EQ(run([&] {
                  vessa::sendFinderEvent(machine, MakeFourCharCode("core"), MakeFourCharCode("clon"),
                                         document, extras, kAENoReply);
              }),
              0);
    EXPECT_TRUE(log.launches.empty());
    EXPECT_EQ(LiveDescriptorCount(), live);
}

// A send mode that names no reply kind is refused by the send itself.
TEST_F(FinderEvents, AFailingSendRaisesItsStatus) {
    const std::string document = folder.write("show.qp");
    LaunchLog log;
    EXPECT_EQ(openDocument(document, "", 0), paramErr);
    EXPECT_TRUE(log.launches.empty());
}

} // namespace
