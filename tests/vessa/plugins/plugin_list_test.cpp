// The plug-in scan through real sends: LOADALL over trees the tests build, with a list that
// records what it is handed, and the host's own list loading a bundle and a script.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "host_stub.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "scratch_folder.h"

// The probe's playback build's own Q_ constants.
#define QEL_STUB_QUALIFIED
#include "RunProbe_stub/plugin_stub.h"
#undef QEL_STUB_QUALIFIED

namespace {

namespace fs = std::filesystem;
using harness::HarnessTest;
using qel::Value;

// A scratch folder holding "Host.app" and whatever a test puts beside it; paths are
// canonical (the temporary folder may lie behind a link).
class TempTree : public harness::ScratchFolder {
  public:
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? root() : pathOf(relative);
    }
    void folder(const std::string& relative) const { fs::create_directories(pathOf(relative)); }
    void file(const std::string& relative, const std::string& text = "") const { write(relative, text); }
    void link(const std::string& relative, const std::string& target) const {
        fs::create_symlink(target, pathOf(relative));
    }
    std::string application() const { return root() + "/Host.app"; }
};

class PluginScan : public HarnessTest {
  protected:
    // LOADALL(application, prefix) on a new list of class listClass, kept in roots[0];
    // answers the code it raised.
    int32_t loadAll(uint16_t listClass, const std::string& application, const std::string& prefix,
                    const std::string& failPath = "", int32_t failCode = 0) {
        return run([&] {
            roots[0] = qel::fqCreate(machine, listClass);
            if (!failPath.empty()) {
                roots[1] = string(failPath);
                qel::fqPutField(machine, roots[0], Q_FAILPATH, roots[1]);
                qel::fqPutField(machine, roots[0], Q_FAILCODE, qel::makeInteger(failCode));
            }
            roots[1] = string(application);
            roots[2] = string(prefix);
            qel::fqSend(machine, Q_LOADALL, roots[0], {roots[1], roots[2]});
        });
    }
    // The answer of message (LOADQEL or LOADQ) of a new host list for path; it also goes
    // to roots[1].
    Value sendToList(uint16_t message, const std::string& path) {
        EXPECT_EQ(run([&] {
                      roots[0] = qel::fqCreate(machine, Q_CPLUGINLIST);
                      roots[1] = string(path);
                      roots[1] = qel::fqSend(machine, message, roots[0], {roots[1]});
                  }),
                  0)
            << path;
        return roots[1];
    }
    // The STRING items of an ARRAY (none for NONE).
    static std::vector<std::string> textsOf(Value array) {
        std::vector<std::string> texts;
        if (!qel::isHeapObject(array)) return texts;
        qel::HeapHeader* header = qel::headerOf(array);
        for (uint32_t i = 0; i < header->dataSize / sizeof(Value); ++i)
            texts.push_back(textOf(qel::slotsOf(header)[i]));
        return texts;
    }
    // The calls the recording list in roots[0] received, in order.
    std::vector<std::string> calls() {
        std::vector<std::string> texts;
        EXPECT_EQ(run([&] { texts = textsOf(qel::fqGetField(machine, roots[0], Q_CALLS)); }), 0);
        return texts;
    }
};

// The calls of one pass, sorted: entries of a folder come in the file system's order.
std::vector<std::string> passCalls(const std::vector<std::string>& calls, const std::string& message) {
    std::vector<std::string> selected;
    for (const std::string& call : calls)
        if (call.starts_with(message + " ")) selected.push_back(call.substr(message.size() + 1));
    std::sort(selected.begin(), selected.end());
    return selected;
}

// Every LOADQEL comes before the first LOADQ.
bool bundlesFirst(const std::vector<std::string>& calls) {
    auto firstModuleFile = std::find_if(calls.begin(), calls.end(),
                                        [](const std::string& call) { return call.starts_with("LOADQ "); });
    return std::none_of(firstModuleFile, calls.end(),
                        [](const std::string& call) { return call.starts_with("LOADQEL "); });
}

// A tree with every kind of item the walk tells apart.
void buildDecoyTree(const TempTree& tree) {
    tree.folder("modules/EditFoo.bundle/Contents");
    tree.file("modules/EditFoo.bundle/inner.qm");            // a bundle is never entered
    tree.folder("modules/EditFoo.bundle/EditNested.bundle"); // nor are bundles inside it
    tree.folder("modules/RunFoo.bundle");
    tree.folder("modules/editlower.bundle"); // the prefix counts case
    tree.file("modules/x/a.qm");
    tree.folder("modules/x/y/EditLater.bundle"); // bundles of later folders come first
    tree.file("modules/b.qm.old");
    tree.file("modules/.qm");
    tree.file("modules/EditFile.bundle"); // a file, not a folder
    tree.folder("modules/c.qm");          // a folder named like a module file is walked
    tree.file("modules/c.qm/d.qm");
    tree.folder("modules/Tools.bundle.old/EditTool.bundle");
    // Links: a bundle and a module file elsewhere, a loop back to "modules", a dangling one.
    tree.folder("elsewhere/EditLinked.bundle");
    tree.file("elsewhere/linked.qm");
    tree.link("modules/EditAlias.bundle", tree.path("elsewhere/EditLinked.bundle"));
    tree.link("modules/alias.qm", tree.path("elsewhere/linked.qm"));
    tree.link("modules/x/loop", "..");
    tree.link("modules/self", ".");
    tree.link("modules/EditGone.bundle", tree.path("nowhere"));
}

TEST_F(PluginScan, PassesPrefixesAndDecoys) {
    TempTree tree;
    buildDecoyTree(tree);
    std::string modules = tree.path("modules");
    std::vector<std::string> everyModuleFile = {tree.path("elsewhere/linked.qm"), modules + "/.qm",
                                                modules + "/c.qm/d.qm", modules + "/x/a.qm"};
    std::sort(everyModuleFile.begin(), everyModuleFile.end());
    struct Case {
        std::string prefix;
        std::vector<std::string> bundles;
    };
    const std::vector<Case> cases = {
        {"Edit",
         {tree.path("elsewhere/EditLinked.bundle"), modules + "/EditFoo.bundle",
          modules + "/Tools.bundle.old/EditTool.bundle", modules + "/x/y/EditLater.bundle"}},
        {"Run", {modules + "/RunFoo.bundle"}},
        {"EditF", {modules + "/EditFoo.bundle"}},
        {"",
         {tree.path("elsewhere/EditLinked.bundle"), modules + "/EditFoo.bundle", modules + "/RunFoo.bundle",
          modules + "/Tools.bundle.old/EditTool.bundle", modules + "/editlower.bundle",
          modules + "/x/y/EditLater.bundle"}},
        {"Nothing", {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(loadAll(Q_CRECORDINGPLUGINLIST, tree.application(), c.prefix), 0) << c.prefix;
        std::vector<std::string> received = calls();
        std::vector<std::string> bundles = c.bundles;
        std::sort(bundles.begin(), bundles.end());
        EXPECT_EQ(passCalls(received, "LOADQEL"), bundles) << c.prefix;
        EXPECT_EQ(passCalls(received, "LOADQ"), everyModuleFile) << c.prefix;
        EXPECT_TRUE(bundlesFirst(received)) << c.prefix;
        EXPECT_EQ(received.size(), bundles.size() + everyModuleFile.size()) << c.prefix;
    }
}

// Paths of 1024 bytes or more are never built: such an entry is skipped, its shorter
// neighbours are not.
TEST_F(PluginScan, EntriesWhosePathReachesTheLimitAreSkipped) {
    TempTree tree;
    std::string modules = tree.path("modules");
    std::string deep = "modules";
    while (tree.path(deep).size() + 1 + std::string("EditFar.bundle").size() < 1024)
        deep += "/" + std::string(std::min<size_t>(200, 1024 - tree.path(deep).size()), 'd');
    tree.folder(deep + "/EditFar.bundle");
    tree.folder("modules/EditNear.bundle");
    ASSERT_GE(tree.path(deep + "/EditFar.bundle").size(), 1024u);
    ASSERT_EQ(loadAll(Q_CRECORDINGPLUGINLIST, tree.application(), "Edit"), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"LOADQEL " + modules + "/EditNear.bundle"});
}

TEST_F(PluginScan, RefusalsBeforeAnythingIsLoaded) {
    TempTree withModules;
    withModules.folder("modules/EditFoo.bundle");
    TempTree withoutModules;
    TempTree modulesAFile;
    modulesAFile.file("modules");
    struct Case {
        const char* what;
        std::string application;
        std::string prefix;
        int32_t code;
    };
    const std::vector<Case> cases = {
        {"no modules folder", withoutModules.application(), "Edit", -43},
        {"no modules folder, and a prefix too long", withoutModules.application(), std::string(32, 'E'), -43},
        {"a 32-byte prefix", withModules.application(), std::string(32, 'E'), qel::kRuntimeFailure},
        {"an application path of 1024 bytes", "/" + std::string(1023, 'a'), "Edit", qel::kRuntimeFailure},
        {"modules is a file", modulesAFile.application(), "Edit", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadAll(Q_CRECORDINGPLUGINLIST, c.application, c.prefix), c.code) << c.what;
        EXPECT_EQ(calls(), std::vector<std::string>{}) << c.what;
    }
    // A prefix of 31 bytes is still taken.
    std::string longest(31, 'E');
    withModules.folder("modules/" + longest + ".bundle");
    ASSERT_EQ(loadAll(Q_CRECORDINGPLUGINLIST, withModules.application(), longest), 0);
    EXPECT_EQ(calls(),
              std::vector<std::string>{"LOADQEL " + withModules.path("modules/" + longest + ".bundle")});
    // A prefix that is not a STRING.
    EXPECT_EQ(run([&] {
                  roots[0] = qel::fqCreate(machine, Q_CRECORDINGPLUGINLIST);
                  roots[1] = string(withModules.application());
                  qel::fqSend(machine, Q_LOADALL, roots[0], {roots[1], qel::makeInteger(1)});
              }),
              qel::kRuntimeFailure);
}

// An application path without "/" names the working folder's "modules".
TEST_F(PluginScan, AnApplicationPathWithoutAFolder) {
    TempTree tree;
    tree.folder("Host.app/modules/EditFoo.bundle");
    fs::path working = fs::current_path();
    fs::current_path(tree.path());
    int32_t code = loadAll(Q_CRECORDINGPLUGINLIST, "Host.app", "Edit");
    fs::current_path(working);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(calls(), std::vector<std::string>{"LOADQEL Host.app/modules/EditFoo.bundle"});
}

TEST_F(PluginScan, AnErrorOfTheListEndsTheScanAndReachesTheCaller) {
    TempTree tree;
    tree.folder("modules/EditA.bundle");
    tree.folder("modules/sub/EditB.bundle");
    tree.file("modules/first.qm");
    tree.file("modules/sub/second.qm");
    for (const char* failing : {"modules/sub/EditB.bundle", "modules/first.qm"}) {
        std::string failPath = tree.path(failing);
        EXPECT_EQ(loadAll(Q_CRECORDINGPLUGINLIST, tree.application(), "Edit", failPath, -5000), -5000)
            << failing;
        std::vector<std::string> received = calls();
        ASSERT_FALSE(received.empty()) << failing;
        // The failing hand-over is the last one made.
        EXPECT_TRUE(received.back().ends_with(" " + failPath)) << failing;
        EXPECT_TRUE(bundlesFirst(received));
        if (std::string(failing).ends_with(".bundle")) {
            EXPECT_TRUE(passCalls(received, "LOADQ").empty());
        } else {
            EXPECT_EQ(passCalls(received, "LOADQEL").size(), 2u);
        }
    }
}

TEST_F(PluginScan, YieldDoesNothing) {
    Value answer = qel::makeInteger(7);
    EXPECT_EQ(run([&] {
                  roots[0] = qel::fqCreate(machine, Q_CPLUGINLIST);
                  answer = qel::fqSend(machine, Q_YIELD, roots[0]);
              }),
              0);
    EXPECT_EQ(answer, gqVoid);
}

// The host's own list: the harness's test plug-in by KERNEL.LoadPlugin, a ".qm" file by
// KERNEL.LoadScript. LOADQEL and LOADQ answer the loaded module's main entity.
TEST_F(PluginScan, TheHostsListLoadsPluginsAndScripts) {
    // The harness's modules folder holds the probe's two builds; "RunProbe" picks one.
    ASSERT_EQ(loadAll(Q_CPLUGINLIST, OSTREL_HARNESS_FOLDER "/Harness.app", "RunProbe"), 0);
    qel::ModuleRecord* probe = fqGetModule("RunProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(sendToList(Q_LOADQEL, OSTREL_HARNESS_FOLDER "/modules/RunProbe.bundle"),
              probe->references[probe->mainSlot]);
    std::string moduleName;
    EXPECT_EQ(runIn("RunProbe",
                    [&] {
                        moduleName =
                            textOf(qel::fqSend(machine, qel_module_RunProbe::Q_MODULENAME, roots[1]));
                    }),
              0);
    EXPECT_EQ(moduleName, "RunProbe");

    TempTree tree;
    tree.file("modules/scripts/ScanScript.qm", "module is ScanScript\nimport KERNEL;\nend;\n\n"
                                               "object ScanScript is ANY has\n"
                                               "    ANSWER() do result := 6 * 7; end;\n"
                                               "end;\n");
    ASSERT_EQ(fqGetModule("ScanScript"), nullptr);
    ASSERT_EQ(loadAll(Q_CPLUGINLIST, tree.application(), "Run"), 0);
    qel::ModuleRecord* script = fqGetModule("ScanScript");
    ASSERT_NE(script, nullptr);
    Value main = script->references[script->mainSlot];
    EXPECT_TRUE(qel::isHeapObject(main));
    EXPECT_EQ(sendToList(Q_LOADQ, tree.path("modules/scripts/ScanScript.qm")), main);
    // A file that does not compile reaches the caller of LOADALL.
    tree.file("modules/Broken.qm", "module is Broken\nend;\nthis is no qel\n");
    EXPECT_EQ(loadAll(Q_CPLUGINLIST, tree.application(), "Run"), qel::kReportedErrors);
    EXPECT_EQ(fqGetModule("Broken"), nullptr);
}

} // namespace
