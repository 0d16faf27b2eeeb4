// The linker: name resolution across modules, classes and their features, objects in two
// passes, documents in a machine's heap, and the exact reports.

#include "../codegen/compile_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// A module that loadWith loads ahead of module U, in the order of the vector. Its level decides
// how U sees its names: a class from level 1 can be found by its bare name, one from level 0
// cannot, and between two levels the higher one wins.
struct Library {
    uint8_t level;
    std::string name;
    std::string units; // after "module is NAME end; program NAME() end;"
};

struct LinkRow {
    std::vector<Library> libraries;
    std::string units; // of module U, after its header and main program
    std::vector<std::string> errors;
};

// Turns short unit texts into modules, loads them at chosen levels and reads back what the linker
// stored for a name. The tests compare either those stored values or the exact reports.
class Linker : public CompileFixture {
  protected:
    // Units that begin with "use ...; end;" declare shared variables in the module's header.
    static std::string moduleSource(const std::string& name, const std::string& units) {
        std::string header;
        std::string rest = units;
        // Asks whether the text starts with "use ", as a search that may begin only at position 0.
        // Such units must contain "end;", because the split below relies on finding it.
        if (units.rfind("use ", 0) == 0) {
            // For "use v; end; class cShape end;" the header becomes "use v; " and the rest "
            // class cShape end;". The first "end;" is dropped, as the source built below writes
            // its own after the header.
            size_t end = units.find("end;");
            header = units.substr(0, end);
            rest = units.substr(end + 4);
        }
        return "module is " + name + " " + header + "end;\nprogram " + name + "() end;\n" + rest;
    }
    // Loads the libraries, then module U at level 0; answers U's load.
    LoadOutcome loadWith(const std::vector<Library>& libraries, const std::string& units) {
        for (const Library& library : libraries) {
            // The level has to be set before the load it is meant for, and module U needs it put
            // back to 0 once the libraries are in.
            setLevel(library.level);
            LoadOutcome outcome = load(moduleSource(library.name, library.units), library.name.c_str());
            // These checks do not stop the helper, since a fatal assertion needs a function that
            // returns nothing. A library that fails to load is reported here, and U is still
            // loaded after it.
            EXPECT_EQ(outcome.raised, kNoRaise) << library.units;
            EXPECT_EQ(outcome.errors, std::vector<std::string>{}) << library.units;
        }
        setLevel(0);
        return load(moduleSource("U", units), "U");
    }
    // A fresh kernel for the next row.
    void restart() {
        // GoogleTest has already set the fixture up before the test body and tears it down after
        // it, so this order keeps the calls in pairs. Records and values taken from an earlier
        // outcome belong to the old kernel and must not be used afterwards.
        TearDown();
        SetUp();
    }
    // The reference table Value that module U holds for the name used in its source.
    static Value referenceOf(const LoadOutcome& outcome, const char* name) {
        // The parser keeps one entry for each name used, with its symbol as the first child. The
        // symbol's slot is the index into the module's reference table, which is how a name in the
        // source leads to the value the linker stored.
        for (ParseNode* entry = firstChild(outcome.parser->references); entry != nullptr;
             entry = nextSibling(entry))
            if (fqCompareName(symbolName(nodeSymbol(childAt(entry, 0))), name) == 0)
                return outcome.module->references[nodeSymbol(childAt(entry, 0))->slot];
        // A tag that no test here expects, so a name that was not found shows up as a failed
        // comparison.
        return makeValue(-99, 0);
    }
    static NodeKind referenceKind(const LoadOutcome& outcome, const char* name) {
        for (ParseNode* entry = firstChild(outcome.parser->references); entry != nullptr;
             entry = nextSibling(entry))
            if (fqCompareName(symbolName(nodeSymbol(childAt(entry, 0))), name) == 0) return entry->kind;
        // Stands for a name that was not found; the tests here expect other kinds.
        return NodeKind::Module;
    }
    static Value classValue(const char* name, const char* module) {
        // A class is represented by the offset of its record in the kernel and not by a pointer,
        // so the expected value is built in the same way.
        return makeValue(kTagType, kernelOffset(fqGetClass(name, fqGetModule(module), 0)));
    }
};

TEST_F(Linker, ReportsOfReferenceResolution) {
    const std::string use = "program USE() do x := ";
    // The first two rows show that equal levels make a bare name ambiguous, even between a class
    // and a variable. The others cover names that cannot be found, bare or qualified. The text
    // lists the kinds that were tried, and for a qualified name these do not include messages.
    const LinkRow rows[] = {
        {{{1, "L1", "class cShape end;"}, {1, "L2", "class cShape end;"}},
         "program P() do cShape; end;",
         {"3: cShape is ambiguous"}},
        {{{1, "L1", "use v; end; class cShape end;"}, {1, "L2", "class v end;"}},
         "program P() do v; end;",
         {"3: v is ambiguous"}},
        {{{0, "L1", "class cSecret end;"}},
         "program P() do cSecret; end;",
         {"3: cSecret is no message, no class, no program, no object, no variable"}},
        {{}, "program P() do Missing!x; end;", {"3: Missing is no module"}},
        {{{1, "L1", "class c has NAME; end;"}},
         "program P() do L1!NAME; end;",
         {"3: L1!NAME is no variable, no program, no class, no object"}},
        {{{0, "L1", "class cSecret end;"}},
         "program P() do L1!cSecret; end;",
         {"3: L1!cSecret is no variable, no program, no class, no object"}},
    };
    for (const LinkRow& row : rows) {
        restart();
        LoadOutcome outcome = loadWith(row.libraries, row.units);
        // Errors in the source come back as this one raise, while the texts are collected in the
        // outcome, so both have to be checked.
        EXPECT_EQ(outcome.raised, kReportedErrors) << row.units;
        EXPECT_EQ(outcome.errors, row.errors) << row.units;
        // Nothing of the module was created after unresolved names.
        EXPECT_EQ(fqGetProgram("P", outcome.module, 0), nullptr) << row.units;
    }
}

TEST_F(Linker, ResolutionChoosesByKindAndLevel) {
    // One exported class: (8, class), the entry's kind becomes a class entry.
    LoadOutcome outcome = loadWith({{1, "L1", "class cShape end;"}}, "program P() do cShape; end;");
    // The test has to stop here if the load failed, because the lines below read the module's
    // reference table.
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(referenceOf(outcome, "cShape"), classValue("cShape", "L1"));
    EXPECT_EQ(referenceKind(outcome, "cShape"), NodeKind::ClassEntry);

    // A higher level wins over the same name at a lower one.
    restart();
    outcome = loadWith({{1, "L1", "class cShape end;"}, {2, "L2", "class cShape end;"}},
                       "program P() do cShape; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(referenceOf(outcome, "cShape"), classValue("cShape", "L2"));

    // A class above a variable of the same name is chosen.
    restart();
    outcome = loadWith({{1, "L1", "use v; end; class cX end;"}, {2, "L2", "class v end;"}},
                       "program P() do v; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    // The level settles it here: L2 is above L1. With both on level 1 the same pair of a class and
    // a variable is reported as ambiguous.
    EXPECT_EQ(referenceOf(outcome, "v"), classValue("v", "L2"));

    // A global message comes before an exported class of the same name.
    restart();
    outcome = loadWith({{1, "L1", "class c has NAME; end;"}, {1, "L2", "class NAME end;"}},
                       "program P() do NAME; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(referenceOf(outcome, "NAME"),
              makeValue(kTagMessage, kernelOffset(fqGetMessage("NAME", nullptr))));
    EXPECT_EQ(referenceKind(outcome, "NAME"), NodeKind::MessageEntry);

    // Qualified names look in the named module only, also at level 0 of another module.
    restart();
    outcome = loadWith({{1, "L1", "class cShape end;"}, {1, "L2", "class cShape end;"}},
                       "program P() do L2!cShape; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    // The source writes the module first, L2!cShape, but the symbol's name has it last, so the
    // lookup must use that form.
    EXPECT_EQ(referenceOf(outcome, "cShape!L2"), classValue("cShape", "L2"));
    EXPECT_EQ(nodeSymbol(childAt(firstChild(outcome.parser->references), 0))->qualifier,
              kernelOffset(fqGetModule("L2")));

    // Programs and variables of other modules: the Value in their own reference slot.
    restart();
    outcome =
        loadWith({{1, "L1", "use counter; end; program run() end;"}}, "program P() do run; counter; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    // A program is stored under the machine tag. Checking the tag is enough to tell the two
    // references apart.
    EXPECT_EQ(referenceOf(outcome, "run").tag, kTagMachine);
    EXPECT_EQ(referenceOf(outcome, "counter").tag, kTagVariable);
    EXPECT_EQ(referenceKind(outcome, "run"), NodeKind::ProgramEntry);
    EXPECT_EQ(referenceKind(outcome, "counter"), NodeKind::VariableEntry);
}

TEST_F(Linker, ClassesMessagesAndFeatures) {
    LoadOutcome outcome = loadWith({{1, "L1", "class c has SHARED; end;"}},
                                   "class cA has X; SHARED; unary -() do end; end;\nclass cB is cA; end;");
    ASSERT_EQ(outcome.raised, kNoRaise) << outcome.errors.front();
    // A message already global is reused and its entry marked imported: a warning.
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"3: SHARED is imported"});
    // X is declared in a module at level 0, so it is found through that module and is not global.
    // SHARED comes from L1 at level 1 and was global before U was loaded.
    EXPECT_NE(fqGetMessage("X", outcome.module), nullptr);
    EXPECT_EQ(fqGetMessage("X", nullptr), nullptr);
    ClassRecord* a = fqGetClass("cA", outcome.module, 0);
    ClassRecord* b = fqGetClass("cB", outcome.module, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentList->parent, a);
    // The class's method for unary - hangs on the kernel's own message record, so the linker
    // reused that message and did not create a new one with the same name.
    EXPECT_EQ(a->methodList->message, gqKernel->kernelMessages[20]);
    EXPECT_STREQ(a->methodList->message->name, "unary -");
    // cB declares no fields itself; the two slots are X and SHARED, inherited from cA.
    EXPECT_EQ(b->fieldSlots, 2);

    struct Row {
        std::string units;
        std::vector<std::string> errors;
    };
    const Row rows[] = {
        {"class cA has X; end;\nclass cB is X; end;", {"4: X is no class"}},
        {"class cA has X; end;\nobject o is cA with X: 1; cA: 2; end;", {"4: cA is no message"}},
        {"class cA end;\nobject o is cMissing end;",
         {"4: cMissing is no message, no class, no program, no object, no variable"}},
        // Last: the record below is checked after the loop.
        {"class cA has X; end;\nclass cB has Y; end;\nobject o is cA with Y: 2; X: 1; end;",
         {"5: Y is no field"}},
    };
    // Restarting at the top of the loop, and not at its end, leaves the module of the last row
    // loaded for the check that follows. A new row has to go before that one.
    for (const Row& row : rows) {
        restart();
        LoadOutcome failed = loadWith({}, row.units);
        EXPECT_EQ(failed.raised, kReportedErrors) << row.units;
        EXPECT_EQ(failed.errors, row.errors) << row.units;
    }
    // After "no field" the record's other properties are still set.
    Value o = objectValue(fqGetModule("U"), "o");
    ASSERT_EQ(o.tag, kTagObject);
    // The record names Y: 2 before X: 1, so the 1 in the first slot shows that the linker went on
    // past the property it had reported.
    EXPECT_EQ(slotsOf(headerOf(o))[0], makeInteger(1));
}

// a refers to b before b is declared, so b's value must be known before a's fields are filled. The
// aliases need the same: first leads to third through second, and both of those come later in the
// source.
TEST_F(Linker, ObjectsReferToEachOtherAndThroughAliases) {
    LoadOutcome outcome =
        loadWith({}, "class cA has X; end;\n"
                     "object a is cA with X: b; end;\nobject b is cA with X: a; end;\n"
                     "object first is second;\nobject second is third;\nobject third is [1, 'c', "
                     "\"hi\", {1, 2}, true, binary -, cA];\n");
    ASSERT_EQ(outcome.raised, kNoRaise);
    Value a = objectValue(outcome.module, "a");
    Value b = objectValue(outcome.module, "b");
    ASSERT_EQ(a.tag, kTagObject);
    ASSERT_EQ(b.tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(a))[0], b);
    EXPECT_EQ(slotsOf(headerOf(b))[0], a);
    // Objects of an ordinary module are marked permanent, unlike those of a document loaded into a
    // machine, which the document test below expects to be 0.
    EXPECT_EQ(headerOf(a)->permanent, 1);

    Value third = objectValue(outcome.module, "third");
    // Compares the values themselves: an alias is the same object as its target, not a copy with
    // equal contents.
    EXPECT_EQ(objectValue(outcome.module, "first"), third);
    EXPECT_EQ(objectValue(outcome.module, "second"), third);
    ASSERT_EQ(third.tag, kTagObject);
    Value* items = slotsOf(headerOf(third));
    EXPECT_EQ(headerOf(third)->objectClass, basic(kClassArray));
    EXPECT_EQ(items[0], makeInteger(1));
    EXPECT_EQ(items[1], makeValue(kTagCharacter, 'c'));
    EXPECT_STREQ(kernelPointer<char>(items[2].payload), "hi");
    EXPECT_EQ(headerOf(items[2])->objectClass, basic(kClassString));
    // The numbers in braces are stored as bare 32-bit elements, so they are read directly from the
    // payload and not as slots with tags, as the array's items are.
    const auto* elements = kernelPointer<uint32_t>(items[3].payload);
    EXPECT_EQ(elements[0], 1u);
    EXPECT_EQ(elements[1], 2u);
    EXPECT_EQ(headerOf(items[3])->objectClass, basic(kClassIntegers));
    EXPECT_EQ(items[4], makeBoolean(true));
    EXPECT_EQ(items[5], makeValue(kTagMessage, kernelOffset(gqKernel->kernelMessages[16])));
    EXPECT_EQ(items[6], makeValue(kTagType, kernelOffset(fqGetClass("cA", outcome.module, 0))));
}

TEST_F(Linker, AliasCyclesAndVariablesAreReported) {
    LoadOutcome outcome = loadWith({}, "object a is b;\nobject b is a;");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.errors.size(), 2u);
    // One cycle gives two reports. The text is compared from the colon on, which leaves out the
    // line number before it; the same cut is made in the tests below.
    EXPECT_EQ(outcome.errors[0].substr(outcome.errors[0].find(':')), ": b is an alias of itself");

    restart();
    outcome = loadWith({{1, "L1", "use shared; end;"}}, "object o is [shared];");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    ASSERT_EQ(outcome.errors.size(), 1u);
    // A shared variable is found but cannot be a value inside an object, so this report ends at
    // "no object" and does not go on to "no variable", as the one for an unknown name does.
    EXPECT_EQ(outcome.errors[0].substr(outcome.errors[0].find(':')),
              ": shared is no message, no class, no program, no object");
}

TEST_F(Linker, DocumentsLiveInTheMachineHeap) {
    // The class must come from a level above the document's own, because D is loaded at level 0
    // and uses cDoc by its bare name.
    setLevel(1);
    ASSERT_EQ(load(moduleSource("L1", "class cDoc has X; ITEMS; end;")).raised, kNoRaise);
    setLevel(0);
    machine->collectCount = 1;
    // The last argument names the machine whose heap takes the objects. The document mixes a
    // string, a braced value and the object inner, which is declared after its use, so nested and
    // later objects are covered as well.
    LoadOutcome outcome = load("module D: cDoc with X: 1; ITEMS: [\"one\", {1:2}, inner]; end;\nobject inner "
                               "is cDoc with X: 2; end;",
                               "D", false, machine);
    ASSERT_EQ(outcome.raised, kNoRaise) << (outcome.errors.empty() ? "" : outcome.errors.front());
    EXPECT_EQ(machine->collectCount, 1);
    // The document is the module's main value and is found through mainSlot, where an ordinary
    // module has its main program.
    Value document = outcome.module->references[outcome.module->mainSlot];
    ASSERT_EQ(document.tag, kTagObject);
    EXPECT_EQ(headerOf(document)->permanent, 0);
    Value* fields = slotsOf(headerOf(document));
    EXPECT_EQ(headerOf(document)->objectClass, fqGetClass("cDoc", nullptr, 1));
    // Picks ITEMS by its tag: the other field, X, holds an integer, so the test does not depend on
    // the order of the slots.
    Value items = fields[0].tag == kTagObject ? fields[0] : fields[1];
    Value* elements = slotsOf(headerOf(items));
    EXPECT_EQ(headerOf(items)->permanent, 0);
    EXPECT_EQ(headerOf(elements[0])->permanent, 0);
    // The array's third element must be the very object that the module knows as inner.
    EXPECT_EQ(elements[2], objectValue(outcome.module, "inner"));

    // A collection count other than 1 is given back as it was.
    machine->collectCount = -2;
    outcome = load("module E: 5;", "E", false, machine);
    EXPECT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(machine->collectCount, -2);
    machine->collectCount = 1;

    // A document that declares a class is refused before anything reaches the kernel.
    outcome = load("module F: 5;\nclass cMore has Z; end;", "F", false, machine);
    EXPECT_EQ(outcome.raised, kReportedErrors);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].substr(outcome.errors[0].find(':')), ": the module F is no document");
    // Neither the class nor its field's message may be found after the refusal. The collection
    // count is checked as well, so it has to be given back on the failing path too.
    EXPECT_EQ(fqGetClass("cMore", nullptr, 0), nullptr);
    EXPECT_EQ(fqGetMessage("Z", nullptr), nullptr);
    EXPECT_EQ(machine->collectCount, 1);
}

TEST_F(Linker, LibrariesAreLoadedInOrder) {
    // The loader is passed as a plain function, so its lambda can capture nothing and has to reach
    // this list as a static. It is cleared because a static would keep its names if the test ran
    // again in the same process.
    static std::vector<std::string> asked;
    asked.clear();
    setLevel(1);
    ASSERT_EQ(load(moduleSource("L1", "class cShape end;")).raised, kNoRaise);
    // Notes the name and hands back the module that was loaded above, so no file is read. L1
    // therefore has to be loaded before the import is.
    fqSetLibraryLoader([](const char* name) {
        asked.push_back(name);
        return fqGetModule(name);
    });
    setLevel(0);
    LoadOutcome outcome = load("module is U import L1; \"L1\"; end;\nprogram U() do cShape; end;", "U");
    ASSERT_EQ(outcome.raised, kNoRaise);
    // The module imports L1 once as a name and once as a string. Both forms reach the loader with
    // the same text, and the repeated import is neither merged nor skipped: the loader is asked
    // twice and the module lists two libraries.
    EXPECT_EQ(asked, (std::vector<std::string>{"L1", "L1"}));
    ASSERT_EQ(outcome.module->libraryCount, 2);
    EXPECT_EQ(outcome.module->libraries[0], fqGetModule("L1"));
    EXPECT_EQ(outcome.module->fileCount, 1);
    EXPECT_STREQ(outcome.module->files[0], "test.q");
    EXPECT_EQ(outcome.module->references[outcome.module->mainSlot].tag, kTagMachine);

    // Takes the lambda away again, and with no loader set an import has to end in a report. The
    // module V declares nothing else that could fail, so a single error is expected.
    fqSetLibraryLoader(nullptr);
    outcome = load("module is V import Nowhere; end;\nprogram V() end;", "V");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].substr(outcome.errors[0].find(':')), ": cannot load Nowhere");
}

} // namespace
