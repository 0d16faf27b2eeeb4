// Kernel dictionaries: create, get, count, walk and delete, visibility levels, module
// deletion, and the records surviving the kernel collector.

#include <map>
#include <set>
#include <span>

#include "model_fixture.h"

namespace qel::testing {
namespace {

// Runs the kernel's dictionary functions against the small kernel that ModelFixture builds afresh
// for each test, so created records share the dictionaries with the KERNEL module, its basic
// classes and the kernel messages. Lookups take a name, a module and a lowest level; a null module
// searches across modules, except for messages, where it means the global ones alone. Names are
// chosen to share a bucket where chain handling matters. Calls expected to fail run inside raised,
// which answers the code while the fixture's observer gathers the error texts. Binding a kernel
// and deleting a module happen between setKernelWriterHolder and clearKernelWriterHolder.
class Dictionaries : public ModelFixture {
  protected:
    // count names that all fall into one bucket.
    static std::vector<std::string> collidingNames(size_t count) {
        // Three letters give 26 * 26 * 26 = 17,576 names. With 1,993 buckets at least one must
        // receive nine of them, so the counts of 3 and 6 asked for below are always reached.
        std::map<uint32_t, std::vector<std::string>> byBucket;
        for (char a = 'a'; a <= 'z'; ++a)
            for (char b = 'a'; b <= 'z'; ++b)
                for (char c = 'a'; c <= 'z'; ++c) {
                    std::string name{a, b, c};
                    auto& names = byBucket[fqComputeName(name.c_str()) % kBucketCount];
                    names.push_back(name);
                    // The first bucket to fill up wins, so the same count gives the same names on
                    // each run.
                    if (names.size() == count) return names;
                }
        // Reached only when no bucket gathers count names; callers that index the result rely on
        // this not happening.
        return {};
    }
};

// Walks a dictionary and answers how often each record was visited.
template <typename Record> std::map<Record*, int> walkAll(Record* (*next)(Record*)) {
    // A map of counts rather than a set, so a record met twice shows up as 2 instead of vanishing.
    // The loop ends only when next answers null.
    std::map<Record*, int> visits;
    for (Record* record = next(nullptr); record != nullptr; record = next(record))
        visits[record] += 1;
    return visits;
}

// Six names share one bucket and two more are added, so a walk has to follow a chain as well as
// move between buckets. The expected sets start from what the kernel already contains; leaving
// those records out would make the sizes differ.
TEST_F(Dictionaries, WalksVisitEveryRecordOnceWithNamesInOneBucket) {
    std::vector<std::string> names = collidingNames(6);
    // Stops here if the search came back empty, since the test would then no longer cover a shared
    // bucket.
    ASSERT_EQ(names.size(), 6u);
    names.push_back("Elsewhere");
    names.push_back("another");
    std::set<ClassRecord*> classes;
    std::set<ObjectRecord*> objects;
    std::set<ProgramRecord*> programs;
    std::set<VariableRecord*> variables;
    std::set<MessageRecord*> messages;
    // The fixture has already created KERNEL, so the module walk meets it besides the eight made
    // here.
    std::set<ModuleRecord*> modules{kernelModule};
    for (size_t i = 0; i < names.size(); ++i) {
        const char* name = names[i].c_str();
        classes.insert(makeClass(name));
        objects.insert(fqCreateObject(fqCreateName(name), nullptr, 1, -1, -1, static_cast<uint16_t>(i)));
        programs.insert(fqCreateProgram(fqCreateName(name), nullptr, 1, -1, -1, 0, nullptr));
        variables.insert(fqCreateVariable(fqCreateName(name), nullptr, 1, -1, -1, 0));
        messages.insert(fqCreateMessage(fqCreateName(name), nullptr));
        modules.insert(fqCreateModule(name));
    }
    // The basic classes were created by the fixture and live in the same dictionary as the new
    // ones.
    for (ClassRecord* basic : std::span(gqKernel->basicClasses, kBasicClassCount))
        classes.insert(basic);
    for (MessageRecord* kernelMessage : std::span(gqKernel->kernelMessages, kKernelMessageCount))
        messages.insert(kernelMessage);

    // Equal sizes, together with each visited record being expected, prove that the two sets are
    // the same; the count of 1 rules out repeats.
    auto expectOnce = [](const auto& visits, const auto& expected) {
        EXPECT_EQ(visits.size(), expected.size());
        for (auto [record, count] : visits) {
            EXPECT_EQ(count, 1);
            EXPECT_TRUE(expected.count(record));
        }
    };
    expectOnce(walkAll(fqGetNextClass), classes);
    expectOnce(walkAll(fqGetNextObject), objects);
    expectOnce(walkAll(fqGetNextProgram), programs);
    expectOnce(walkAll(fqGetNextVariable), variables);
    expectOnce(walkAll(fqGetNextMessage), messages);
    expectOnce(walkAll(fqGetNextModule), modules);
}

// Two classes share both name and module, with a neighbour from the same bucket created between
// them. Deleting the newest must uncover the older one without losing the rest of the chain.
TEST_F(Dictionaries, GetFindsNewestMatchIgnoringCaseAndDeleteUnlinks) {
    std::vector<std::string> names = collidingNames(3);
    ModuleRecord* module = fqCreateModule("Plug");
    ClassRecord* older = makeClass(names[0].c_str(), module);
    ClassRecord* neighbour = makeClass(names[1].c_str(), module);
    ClassRecord* newer = makeClass(names[0].c_str(), module);
    std::string upper = names[0];
    for (char& c : upper)
        c = static_cast<char>(std::toupper(c));
    // Level 1 suffices because makeClass creates at level 1 by default; the upper-case spelling
    // must still reach the later of the two duplicates.
    EXPECT_EQ(fqGetClass(upper.c_str(), module, 1), newer);
    EXPECT_EQ(fqGetClass(names[1].c_str(), nullptr, 0), neighbour);
    // This name falls into the same bucket but was never created, so a lookup has to compare names
    // and not just buckets.
    EXPECT_EQ(fqGetClass(names[2].c_str(), nullptr, 0), nullptr);
    // The name exists, but in another module, and naming a module restricts the search to it.
    EXPECT_EQ(fqGetClass(names[0].c_str(), kernelModule, 0), nullptr);

    fqDeleteClass(newer);
    EXPECT_EQ(fqGetClass(names[0].c_str(), module, 1), older);
    auto visits = walkAll(fqGetNextClass);
    EXPECT_EQ(visits.count(newer), 0u);
    EXPECT_EQ(visits.count(older), 1u);

    // Passes 7 as the slot, but no heap or stack size: those come from the values the fixture gave
    // fqInitializeKernel.
    ProgramRecord* program = fqCreateProgram(fqCreateName("main"), module, 0, 3, 4, 7, nullptr);
    EXPECT_EQ(program->slot, 7);
    EXPECT_EQ(program->heapSize, kHeapSize);
    EXPECT_EQ(program->stackSize, kStackBytes);
    EXPECT_EQ(program->poolSize, 1u);
    fqDeleteProgram(program);
    // Level 0 would show even a private record, so null here means the program is gone and not
    // merely hidden.
    EXPECT_EQ(fqGetProgram("main", nullptr, 0), nullptr);
    VariableRecord* variable = fqCreateVariable(fqCreateName("shared"), module, 1, -1, -1, 2);
    fqDeleteVariable(variable);
    EXPECT_EQ(fqGetVariable("shared", nullptr, 0), nullptr);
}

// Counting first finds the highest level at which the name is exported, then counts the records at
// that level alone. Two classes at level 1 give 2; once one of them is raised to level 2, the
// count is 1.
TEST_F(Dictionaries, CountsOnlyTheHighestExportedLevel) {
    ModuleRecord* first = fqCreateModule("First");
    ModuleRecord* second = fqCreateModule("Second");
    ClassRecord* one = makeClass("cShape", first, 1);
    ClassRecord* two = makeClass("cShape", second, 1);
    ClassRecord* found = nullptr;
    EXPECT_EQ(fqCountClasses("cShape", &found), 2);
    // With a tie either record may be handed back, so callers must not depend on which one it is.
    EXPECT_TRUE(found == one || found == two);

    // The level is changed in the linked record itself, and the next count already follows it.
    two->level = 2;
    EXPECT_EQ(fqCountClasses("CSHAPE", &found), 1);
    EXPECT_EQ(found, two);
    EXPECT_EQ(fqGetClass("cShape", nullptr, 2), two);
    // The class in this module is still at level 1, below the level 2 asked for.
    EXPECT_EQ(fqGetClass("cShape", first, 2), nullptr);
}

TEST_F(Dictionaries, PrivateRecordsAreSeenOnlyAtLevelZero) {
    ModuleRecord* module = fqCreateModule("Doc");
    ObjectRecord* hidden = fqCreateObject(fqCreateName("oHidden"), module, 0, -1, -1, 1);
    // The marker is only compared, never followed. It shows that a count of 0 leaves the caller's
    // pointer as it was instead of setting it to null.
    ObjectRecord* untouched = reinterpret_cast<ObjectRecord*>(&module); // any marker value
    ObjectRecord* out = untouched;
    EXPECT_EQ(fqCountObjects("oHidden", &out), 0);
    EXPECT_EQ(out, untouched);
    EXPECT_EQ(fqGetObject("oHidden", nullptr, 1), nullptr);
    EXPECT_EQ(fqGetObject("oHidden", nullptr, 0), hidden);

    ProgramRecord* program = nullptr;
    fqCreateProgram(fqCreateName("Run"), module, 0, -1, -1, 0, nullptr);
    EXPECT_EQ(fqCountPrograms("Run", &program), 0);
    VariableRecord* variable = nullptr;
    // Level 3 is exported just as level 1 is; only level 0 keeps a record out of the count.
    VariableRecord* exported = fqCreateVariable(fqCreateName("gCount"), module, 3, -1, -1, 0);
    EXPECT_EQ(fqCountVariables("gcount", &variable), 1);
    EXPECT_EQ(variable, exported);
}

// A message created with a module is found only by naming that module, and a global message of the
// same name can exist beside it. Counts cover the global ones only.
TEST_F(Dictionaries, MessagesOfModulesAreNotGlobal) {
    ModuleRecord* module = fqCreateModule("Plug");
    MessageRecord* own = fqCreateMessage(fqCreateName("Draw"), module);
    EXPECT_EQ(fqGetMessage("Draw", nullptr), nullptr);
    EXPECT_EQ(fqGetMessage("draw", module), own);
    EXPECT_EQ(fqCountMessages("Draw"), 0);
    MessageRecord* global = fqCreateMessage(fqCreateName("Draw"), nullptr);
    EXPECT_EQ(fqGetMessage("DRAW", nullptr), global);
    EXPECT_EQ(fqCountMessages("Draw"), 1);
    // No field or method uses this message, and both columns then hold -1.
    EXPECT_EQ(own->fieldColumn, -1);
    EXPECT_EQ(own->methodColumn, -1);
    fqDeleteMessage(global);
    // The module's own Draw still exists at this point, and a global lookup must not fall back to
    // it.
    EXPECT_EQ(fqGetMessage("Draw", nullptr), nullptr);
}

TEST_F(Dictionaries, KernelRecordStartsWithItsMessagesAndBasicClasses) {
    for (int i = 0; i < kKernelMessageCount; ++i) {
        MessageRecord* kernelMessage = gqKernel->kernelMessages[i];
        ASSERT_NE(kernelMessage, nullptr);
        EXPECT_STREQ(kernelMessage->name, gqKernelMessageNames[i]);
        EXPECT_EQ(kernelMessage->module, nullptr);
    }
    // The loop compares records with this table, so one entry is also checked against a literal to
    // pin the table's own order.
    EXPECT_STREQ(gqKernelMessageNames[22], "unary +");
    // A value tag serves directly as an index into the basic classes. Strings are objects, so
    // their class carries kTagObject instead of its own number.
    EXPECT_EQ(basic(kTagInteger)->valueTag, kTagInteger);
    EXPECT_EQ(basic(kTagFuture)->valueTag, kTagFuture);
    EXPECT_EQ(basic(kClassString)->valueTag, kTagObject);
    EXPECT_EQ(basic(kClassString)->holdsValues, 0);
    EXPECT_EQ(basic(kClassReals)->elementKind, 5);
    EXPECT_EQ(basic(kClassBooleans)->elementKind, 1);
    EXPECT_EQ(basic(kClassArray)->holdsValues, 1);
    EXPECT_EQ(gqKernel->debug, 1);
    EXPECT_EQ(gqKernel->exportByDefault, 1);
}

TEST_F(Dictionaries, BindingAKernelWithoutArrayFails) {
    ModuleRecord* broken = fqCreateModule("Broken");
    // Stops just short of kClassArray, so the module has the basic classes before it but no ARRAY.
    for (int n = 0; n < kClassArray; ++n)
        fqCreateClass(fqCreateName(gqKernelClassNames[n]), broken, 1, -1, -1);
    setKernelWriterHolder(machine);
    // raised handles the failure and returns normally, so the writer holder is still cleared on
    // the next line.
    EXPECT_EQ(raised([&] { fqBindKernel(broken); }), kReportedErrors);
    clearKernelWriterHolder();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "KERNEL!ARRAY is no class");
    // The observer keeps the text, while the count of reported errors is back at zero once they
    // have been raised.
    EXPECT_EQ(fqReportedErrorCount(), 0);
}

// Three modules are tried: one with a bundle and one that owns a class are refused and stay
// findable, while one with neither is deleted together with its objects.
TEST_F(Dictionaries, OnlyDocumentModulesCanBeDeleted) {
    setKernelWriterHolder(machine);
    ModuleRecord* plugin = fqCreateModule("EditFilmix");
    plugin->bundle = reinterpret_cast<Bundle*>(plugin);
    EXPECT_EQ(raised([&] { fqDeleteModule(plugin); }), kReportedErrors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "the module EditFilmix is no document");
    EXPECT_EQ(fqGetModule("EditFilmix"), plugin);

    ModuleRecord* withClass = fqCreateModule("Library");
    makeClass("cThing", withClass);
    EXPECT_EQ(raised([&] { fqDeleteModule(withClass); }), kReportedErrors);
    EXPECT_EQ(fqGetModule("Library"), withClass);

    ModuleRecord* document = fqCreateModule("Document");
    document->dispatcher = [](uint16_t, Machine*) {};
    fqCreateObject(fqCreateName("oPage"), document, 1, -1, -1, 0);
    // The same object name in a second module shows that deletion goes by module and not by name.
    fqCreateObject(fqCreateName("oPage"), withClass, 1, -1, -1, 0);
    EXPECT_EQ(raised([&] { fqDeleteModule(document); }), kNoRaise);
    EXPECT_EQ(fqGetModule("Document"), nullptr);
    // Deletion also clears the dispatcher in the record itself, read here through the old pointer.
    EXPECT_EQ(document->dispatcher, nullptr);
    EXPECT_EQ(fqGetObject("oPage", document, 0), nullptr);
    EXPECT_NE(fqGetObject("oPage", withClass, 0), nullptr);
    clearKernelWriterHolder();
}

// Fills every free chunk with a pattern, so anything a collection wrongly freed shows.
void scribbleOverFreeMemory(std::vector<void*>& taken) {
    // Takes 64 chunks of 4096 bytes, 256 KiB in all. They are not given back one by one; the
    // fixture's fqDeleteBlocks ends them with the block.
    for (int i = 0; i < 64; ++i) {
        void* chunk = fqCreateChunk(4096);
        std::memset(chunk, 0xAB, 4096);
        taken.push_back(chunk);
    }
}

// Builds a module whose files, references and classes hang off its record, collects twice,
// overwrites free memory and then uses the survivors. A chunk the collector failed to reach could
// by then hold 0xAB bytes.
TEST_F(Dictionaries, RecordsSurviveTheKernelCollectorAndDeletedOnesAreReclaimed) {
    ModuleRecord* module = fqCreateModule("Plug");
    module->fileCount = 1;
    module->files = static_cast<char**>(fqCreateChunk(sizeof(char*)));
    module->files[0] = fqCreateName("plug.q");
    // The count has to agree with the two values allocated and filled below.
    module->slotCount = 2;
    module->references = static_cast<Value*>(fqCreateChunk(2 * sizeof(Value)));
    module->references[0] = makeInteger(5);
    module->references[1] = makeInteger(6);
    ClassRecord* base = makeClass("cBase", module);
    ClassRecord* derived = makeClass("cDerived", module);
    fqCreateField(base, message("WIDTH"), 0, 1);
    fqCreateMethod(base, message("DRAW"), 0, 2, nullptr);
    fqCreateParent(derived, base);
    // Has to follow the field, method and parent declarations: the lookups of WIDTH and DRAW on a
    // cDerived instance below depend on its result.
    fqInherit();
    ClassRecord* doomed = makeClass("cDoomed", module);
    // Fifty fields make the doomed class large enough for its removal to show in the chunk mark.
    // Their messages belong to the module, not to the class.
    for (int i = 0; i < 50; ++i)
        fqCreateField(doomed, fqCreateMessage(fqCreateName(("doomed" + std::to_string(i)).c_str()), module),
                      0, 0);
    fqInherit();
    // Collecting before the mark is read removes older garbage, so the later drop can be put down
    // to the deleted class.
    fqCollectBlocks();
    uint64_t withDoomed = gqChunkMark;
    fqDeleteClass(doomed);
    fqCollectBlocks();
    EXPECT_LT(gqChunkMark, withDoomed); // the class record, name, entries and tables went

    std::vector<void*> taken;
    scribbleOverFreeMemory(taken);
    EXPECT_STREQ(fqGetModule("plug")->files[0], "plug.q");
    EXPECT_EQ(module->references[1], makeInteger(6));
    EXPECT_EQ(fqGetClass("cDerived", module, 1), derived);
    // The instance is pushed because get and put work on the object at the stack top.
    Value object = instance(derived);
    push(object);
    put("WIDTH", makeInteger(42));
    EXPECT_EQ(get("WIDTH"), makeInteger(42));
    // The instance is a cDerived, yet the method's owner is cBase, so the inherited entry came
    // through the collections intact.
    EXPECT_EQ(fqLookupMethod(machine, message("DRAW"))->owner, base);
    fqConform(machine, base);
    EXPECT_EQ(machine->accumulator, gqTrue);
    pop();
    EXPECT_EQ(gqKernel->flattenFields, nullptr);
}

} // namespace
} // namespace qel::testing
