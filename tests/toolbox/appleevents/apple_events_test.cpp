// Apple Events: attributes, the missed-keyword check, handlers, sending to this process
// (queued) and to the Finder stand-in (carried out through the launcher).
#include "../resources/resource_fixture.h"
#include "appleevent_support.h"

#include <toolbox/launcher.h>

#include <filesystem>
#include <map>

namespace {

using aetest::kSelf;
using aetest::MakeEvent;
using aetest::Owned;

// Every test starts and ends with an empty queue and no handlers of its own.
class AppleEvents : public ::testing::Test {
  protected:
    // An event left in the queue would be processed ahead of the test's own and shift every
    // result.
    void SetUp() override { aetest::DrainQueue(); }
    void TearDown() override {
        aetest::DrainQueue();
        // Only handlers added through Install are listed here; a test that installs others
        // directly has to remove them itself.
        for (auto [eventClass, eventID] : installed)
            AERemoveEventHandler(eventClass, eventID, &Record, false);
    }
    // Installs the recording handler for the pair, answering answer for events of that ID.
    void Install(AEEventClass eventClass, AEEventID eventID, OSErr answer = noErr) {
        // Answers are kept by event ID alone, so two classes sharing an ID would share the answer.
        seen.answers[eventID] = answer;
        // The handler gets the address of the fixture's own record, so it must be removed before
        // the fixture goes away. A failed assertion returns from here at once, and the pair is
        // then not listed for removal.
        ASSERT_EQ(AEInstallEventHandler(eventClass, eventID, NewAEEventHandlerUPP(&Record), &seen, false),
                  noErr);
        installed.emplace_back(eventClass, eventID);
    }

    // What the handler saw of each event: class, ID and the missed-keyword check.
    struct Call {
        AEEventClass eventClass;
        AEEventID eventID;
        OSErr missed;
    };
    // Record is static and has no fixture object, so everything it reads or writes travels in this
    // struct through the refcon.
    struct Seen {
        std::vector<Call> calls;
        std::map<AEEventID, OSErr> answers;
    };
    // Notes the event without reading any parameter, so that the missed-keyword check reports what
    // the sender put in, then returns the answer set for its ID.
    static OSErr Record(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
        Seen& seen = *static_cast<Seen*>(refcon);
        Call call{};
        AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &call.eventClass, 4, nullptr);
        AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &call.eventID, 4, nullptr);
        AEKeyword missed;
        // The result matters here, not the keyword: noErr means that some parameter is unread,
        // errAEDescNotFound that none is.
        call.missed =
            AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr);
        seen.calls.push_back(call);
        return seen.answers[call.eventID];
    }
    Seen seen;
    // Refers to the vector inside seen, so calls noted by the handler show up here. It has to be
    // declared after seen, since members are initialised in order.
    std::vector<Call>& calls = seen.calls;
    std::vector<std::pair<AEEventClass, AEEventID>> installed;
};

TEST_F(AppleEvents, AttributesOfANewEvent) {
    Owned first, second;
    MakeEvent(kSelf, kCoreEventClass, kAEOpenDocuments, first);
    MakeEvent(kSelf, kCoreEventClass, kAEOpenDocuments, second);
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    DescType type = 0;
    EXPECT_EQ(AEGetAttributePtr(first.get(), keyEventClassAttr, typeType, &type, &eventClass, 4, nullptr),
              noErr);
    EXPECT_EQ(eventClass, kCoreEventClass);
    EXPECT_EQ(type, typeType);
    EXPECT_EQ(AEGetAttributePtr(first.get(), keyEventIDAttr, typeWildCard, nullptr, &eventID, 4, nullptr),
              noErr);
    EXPECT_EQ(eventID, kAEOpenDocuments);
    ProcessSerialNumber target;
    EXPECT_EQ(AEGetAttributePtr(first.get(), keyAddressAttr, typeProcessSerialNumber, nullptr, &target,
                                sizeof target, nullptr),
              noErr);
    EXPECT_EQ(target.lowLongOfPSN, kCurrentProcess);
    // Both events are built with the same arguments, yet each must carry a positive return ID of
    // its own.
    AEReturnID firstID = 0, secondID = 0;
    AEGetAttributePtr(first.get(), keyReturnIDAttr, typeSInt16, nullptr, &firstID, 2, nullptr);
    AEGetAttributePtr(second.get(), keyReturnIDAttr, typeSInt16, nullptr, &secondID, 2, nullptr);
    EXPECT_GT(firstID, 0);
    EXPECT_NE(firstID, secondID);
    EXPECT_EQ(
        AEGetAttributePtr(first.get(), MakeFourCharCode("zzzz"), typeWildCard, nullptr, &eventID, 4, nullptr),
        errAEDescNotFound);
    // A plain list is a valid descriptor but not an Apple Event, so the error differs from the one
    // for an absent attribute.
    Owned list;
    AECreateList(nullptr, 0, false, list.get());
    EXPECT_EQ(AEGetAttributePtr(list.get(), keyEventClassAttr, typeType, nullptr, &eventClass, 4, nullptr),
              errAENotAppleEvent);
}

TEST_F(AppleEvents, MissedKeywordAnswersTheFirstUnreadParameter) {
    Owned event;
    MakeEvent(kSelf, kCoreEventClass, kAEOpenApplication, event);
    AEKeyword missed = 0;
    // The event has no parameters yet, so there is nothing to miss.
    EXPECT_EQ(
        AEGetAttributePtr(event.get(), keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr),
        errAEDescNotFound);

    SInt32 value = 7;
    AEPutParamPtr(event.get(), keyDirectObject, typeSInt32, &value, 4);
    AEPutParamPtr(event.get(), keyAEUsing, typeSInt32, &value, 4);
    struct Step {
        AEKeyword read; // 0: read nothing before the check
        OSErr expected;
        AEKeyword missed;
    };
    // The steps share one event, and their reads add up. Reading keyAEUsing alone still leaves
    // keyDirectObject as the first unread one; once that is read too, nothing is missed.
    const Step steps[] = {{0, noErr, keyDirectObject},
                          {keyAEUsing, noErr, keyDirectObject},
                          {keyDirectObject, errAEDescNotFound, 0}};
    for (const Step& step : steps) {
        if (step.read != 0) {
            Owned param;
            ASSERT_EQ(AEGetParamDesc(event.get(), step.read, typeWildCard, param.get()), noErr);
        }
        // Reset on each step, so that the last one also shows that a failed check leaves the
        // output alone.
        missed = 0;
        DescType type = 0;
        EXPECT_EQ(
            AEGetAttributePtr(event.get(), keyMissedKeywordAttr, typeWildCard, &type, &missed, 4, nullptr),
            step.expected);
        EXPECT_EQ(missed, step.missed);
        if (step.expected == noErr) {
            EXPECT_EQ(type, typeKeyword);
        }
    }
    // Putting a parameter again makes it unread.
    AEPutParamPtr(event.get(), keyAEUsing, typeSInt32, &value, 4);
    EXPECT_EQ(
        AEGetAttributePtr(event.get(), keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr),
        noErr);
    EXPECT_EQ(missed, keyAEUsing);
    EXPECT_EQ(AEDeleteParam(event.get(), keyAEUsing), noErr);
    // The first deletion removed the parameter, so a second one finds nothing.
    EXPECT_EQ(AEDeleteParam(event.get(), keyAEUsing), errAEDescNotFound);
}

TEST_F(AppleEvents, EventsToThisProcessQueueInOrderForTheirHandlers) {
    Install(kCoreEventClass, kAEOpenApplication);
    // An answer other than noErr, to show that AEProcessAppleEvent passes the handler's result on.
    Install(kCoreEventClass, kAEQuitApplication, -50);
    bool woken = false;
    // The hook captures a local variable by reference, so it is removed below before the test
    // ends.
    toolbox::appleevents::SetAppleEventPostedHook([&] { woken = true; });
    // No handler is installed for kAEPrintDocuments; its event is queued all the same and fails
    // only when processed.
    for (AEEventID id : {kAEOpenApplication, kAEQuitApplication, kAEPrintDocuments}) {
        Owned event, read;
        MakeEvent(kSelf, kCoreEventClass, id, event);
        if (id == kAEQuitApplication) { // read by the sender, unread by the receiver
            SInt32 value = 1;
            AEPutParamPtr(event.get(), keyAEUsing, typeSInt32, &value, sizeof value);
            AEGetParamDesc(event.get(), keyAEUsing, typeWildCard, read.get());
        }
        // The sender's event goes out of scope with each pass, so the later processing needs the
        // queue to hold events of its own.
        ASSERT_EQ(
            AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
            noErr);
    }
    toolbox::appleevents::SetAppleEventPostedHook(nullptr);
    EXPECT_TRUE(woken);
    EXPECT_TRUE(calls.empty()); // nothing runs before the event is processed

    const std::pair<AEEventID, OSErr> expected[] = {
        {kAEOpenApplication, noErr}, {kAEQuitApplication, -50}, {kAEPrintDocuments, errAEEventNotHandled}};
    for (auto [id, result] : expected) {
        AEEventClass peekedClass = 0;
        AEEventID peekedID = 0;
        // Peeking leaves the event in the queue; the AEProcessAppleEvent call below is what takes
        // it out.
        ASSERT_TRUE(toolbox::appleevents::PeekQueuedAppleEvent(&peekedClass, &peekedID));
        EXPECT_EQ(peekedID, id);
        EXPECT_EQ(AEProcessAppleEvent(nullptr), result);
    }
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
    // An empty queue is reported as an error and does not wait for an event.
    EXPECT_EQ(AEProcessAppleEvent(nullptr), errAENotAppleEvent);
    // Three events were processed but only two had a handler.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].missed, errAEDescNotFound);
    EXPECT_EQ(calls[1].eventID, kAEQuitApplication);
    // The sender had read keyAEUsing before sending, yet the handler finds it unread: read marks
    // do not travel with the event.
    EXPECT_EQ(calls[1].missed, noErr);
}

TEST_F(AppleEvents, WildcardHandlersMatchAfterExactOnes) {
    // Each handler returns a number of its own, so the result of AEProcessAppleEvent tells which
    // one ran.
    AEEventHandlerUPP any = [](const AppleEvent*, AppleEvent*, SRefCon) -> OSErr { return 1; };
    AEEventHandlerUPP anyID = [](const AppleEvent*, AppleEvent*, SRefCon) -> OSErr { return 2; };
    AEEventHandlerUPP exact = [](const AppleEvent*, AppleEvent*, SRefCon) -> OSErr { return 3; };
    AEEventHandlerUPP system = [](const AppleEvent*, AppleEvent*, SRefCon) -> OSErr { return 4; };
    ASSERT_EQ(AEInstallEventHandler(typeWildCard, typeWildCard, any, nullptr, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, typeWildCard, anyID, nullptr, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, exact, nullptr, false), noErr);
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, system, nullptr, true), noErr);
    // The quit event has an exact handler and gives 3. The other two IDs match only the handler
    // for any ID of the core class, which is chosen over the one for any class, and give 2.
    const std::pair<AEEventClass, OSErr> cases[] = {
        {kAEQuitApplication, 3}, {kAEOpenApplication, 2}, {MakeFourCharCode("dosc"), 2}};
    for (auto [id, expected] : cases) {
        Owned event;
        MakeEvent(kSelf, kCoreEventClass, id, event);
        AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
        EXPECT_EQ(AEProcessAppleEvent(nullptr), expected);
    }
    // A class other than the core one is left to the handler that takes any class and any ID.
    Owned other;
    MakeEvent(kSelf, MakeFourCharCode("misc"), MakeFourCharCode("dosc"), other);
    AESend(other.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), 1);

    // Removal has to name the handler installed for exactly this pair. The one passed here is
    // installed for the wildcards, so nothing is removed.
    EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, any, false), errAEHandlerNotFound);
    ASSERT_EQ(AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, exact, false), noErr);
    Owned quit;
    MakeEvent(kSelf, kCoreEventClass, kAEQuitApplication, quit);
    AESend(quit.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), 2); // the application's wildcard before the system handler
    // With both wildcards gone, only the system handler is left, and the same event sent again
    // reaches it and gives 4.
    AERemoveEventHandler(typeWildCard, typeWildCard, any, false);
    AERemoveEventHandler(kCoreEventClass, typeWildCard, anyID, false);
    AESend(quit.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    EXPECT_EQ(AEProcessAppleEvent(nullptr), 4);
    // These handlers were installed without Install, so TearDown does not know of this last one.
    AERemoveEventHandler(kCoreEventClass, kAEQuitApplication, system, true);
}

TEST_F(AppleEvents, WaitReplyToThisProcessRunsTheHandlerAtOnce) {
    Install(kCoreEventClass, kAEOpenApplication, -43);
    Owned event, reply;
    MakeEvent(kSelf, kCoreEventClass, kAEOpenApplication, event);
    // The handler runs inside AESend, which itself answers noErr; the handler's -43 comes back
    // only in the reply's keyErrorNumber.
    ASSERT_EQ(AESend(event.get(), reply.get(), kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr),
              noErr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
    SInt16 number = 0;
    EXPECT_EQ(AEGetParamPtr(reply.get(), keyErrorNumber, typeSInt16, nullptr, &number, 2, nullptr), noErr);
    EXPECT_EQ(number, -43);
    AEEventID id = 0;
    AEGetAttributePtr(reply.get(), keyEventIDAttr, typeType, nullptr, &id, 4, nullptr);
    EXPECT_EQ(id, kAEAnswer);
    // Waiting for a reply needs somewhere to put it, so a null reply is refused.
    EXPECT_EQ(
        AESend(event.get(), nullptr, kAEWaitReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        paramErr);
}

TEST_F(AppleEvents, UnknownTargetsAreRefused) {
    Owned nobody, signature, address, event;
    MakeEvent(ProcessSerialNumber{0, kNoProcess}, kCoreEventClass, kAEOpenDocuments, nobody);
    EXPECT_EQ(
        AESend(nobody.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        procNotFound);
    // An address by creator signature is well formed and the event can be built; only sending it
    // fails, as its address type is not supported.
    OSType creator = MakeFourCharCode("MACS");
    AECreateDesc(MakeFourCharCode("sign"), &creator, 4, address.get());
    AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, address.get(), kAutoGenerateReturnID,
                       kAnyTransactionID, signature.get());
    EXPECT_EQ(
        AESend(signature.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAEUnknownAddressType);
    AECreateList(nullptr, 0, false, event.get());
    EXPECT_EQ(
        AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
        errAENotAppleEvent);
    // None of the refused sends may leave an event behind.
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
}

// Keeps the argument vectors the Finder launches.
class Recorder final : public toolbox::processes::LaunchRecorder {
  public:
    // Registered for as long as it lives. The destructor clears the recorder and does not put back
    // an earlier one, so two of these must not overlap.
    Recorder() { toolbox::processes::SetLaunchRecorder(this); }
    ~Recorder() override { toolbox::processes::SetLaunchRecorder(nullptr); }
    OSStatus Launch(const std::vector<std::string>& arguments) override {
        launches.push_back(arguments);
        return noErr;
    }
    std::vector<std::vector<std::string>> launches;
};

// Sends the Finder 'odoc' the way the host natives do: the Finder found in the process
// list, a list of the documents' aliases, 'usin' with the application's alias when given.
OSErr SendOpenToFinder(const std::vector<std::string>& documents, const std::string& application) {
    // kNoProcess makes GetNextProcess start from the beginning of the list.
    ProcessSerialNumber process{0, kNoProcess};
    ProcessInfoRec info;
    while (GetNextProcess(&process) == noErr) {
        // Tells GetProcessInformation how much of the record it may fill, so it is set before each
        // call.
        info.processInfoLength = kProcessInfoClassicLength;
        if (GetProcessInformation(&process, &info) == noErr && info.processType == MakeFourCharCode("FNDR") &&
            info.processSignature == MakeFourCharCode("MACS"))
            break;
    }
    Owned event, list;
    MakeEvent(process, kCoreEventClass, kAEOpenDocuments, event);
    AECreateList(nullptr, 0, false, list.get());
    for (const std::string& document : documents) {
        Owned alias;
        // A failed alias ends the function before anything is sent, and its error becomes the
        // result.
        if (OSErr status = aetest::MakeAlias(document, alias); status != noErr) return status;
        // Index 0 appends, which keeps the documents in the order given.
        AEPutDesc(list.get(), 0, alias.get());
    }
    // The parameter is a copy of the list, so the list has to be complete by now.
    AEPutParamDesc(event.get(), keyDirectObject, list.get());
    if (!application.empty()) {
        Owned alias;
        if (OSErr status = aetest::MakeAlias(application, alias); status != noErr) return status;
        AEPutParamDesc(event.get(), keyAEUsing, alias.get());
    }
    return AESend(event.get(), nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
}

TEST_F(AppleEvents, FinderOpensDocumentsThroughTheLauncher) {
    resource_test::ScratchFolder folder;
    // The launched arguments are compared as text, so the paths are resolved first. The spaces,
    // semicolon and $(x) in the name must arrive unchanged inside a single argument.
    std::string document = std::filesystem::canonical(folder.Write("My Show; $(x).xp", "x")).string();
    std::string second = std::filesystem::canonical(folder.Write("b.qp", "x")).string();
    std::string application = std::filesystem::canonical(folder.Write("player", "x")).string();
    struct Case {
        std::vector<std::string> documents;
        std::string application;
        std::vector<std::vector<std::string>> launches;
    };
    // Without an application each document gets its own xdg-open launch; with one, a single launch
    // carries all documents, so two documents give two launches or one.
    const Case cases[] = {
        {{document}, "", {{"xdg-open", document}}},
        {{document}, application, {{application, document}}},
        {{document, second}, "", {{"xdg-open", document}, {"xdg-open", second}}},
        {{document, second}, application, {{application, document, second}}},
    };
    for (const Case& test : cases) {
        // A new recorder for each case starts with no launches and is gone before the next one
        // registers.
        Recorder recorder;
        EXPECT_EQ(SendOpenToFinder(test.documents, test.application), noErr);
        EXPECT_EQ(recorder.launches, test.launches);
    }
    // Events to the Finder are carried out during AESend and never enter this process's queue.
    EXPECT_FALSE(toolbox::appleevents::HasQueuedAppleEvent());
    Recorder recorder;
    // A document that does not exist fails the whole request with fnfErr, and nothing is launched.
    EXPECT_EQ(SendOpenToFinder({folder.PathOf("missing.xp")}, ""), fnfErr);
    EXPECT_TRUE(recorder.launches.empty());
}

} // namespace
