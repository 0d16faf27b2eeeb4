// The compiled-module writer and reader: exact layout, round trips of every kind of
// entry, and the reports of streams that do not match.

#include <cstring>
#include <functional>

#include "module_fixture.h"
#include "stream_builder.h"

namespace qel::testing {
namespace {

// Checks the module writer and reader against each other and against streams made by hand. Three
// sample modules are built through the fixture, written with image, read back under a new name
// with readInto, and compared as bytes or as records. The other tests damage a good stream or
// assemble a wrong one, then look at the raised code and at the texts collected in errors. That
// list belongs to the fixture and keeps growing, so a test that looks for one case's report clears
// it first. gqKernel->debug is shared as well and changes what the writer puts out.
class ModuleFormat : public ModuleFixture {
  protected:
    // Classes with parents, fields, own and operator methods, a private message and a
    // private class, importing INTEGER from KERNEL.
    ModuleRecord* shapes() {
        ModuleRecord* m = newModule("SHAPES", 8);
        addLibrary(m, kernelModule);
        addFile(m, "shapes.q");
        ClassRecord* shape = addClass(m, 0, "Shape");
        ClassRecord* circle = addClass(m, 1, "Circle");
        MessageRecord* radius = addMessage(m, 2, "radius");
        MessageRecord* area = addMessage(m, 3, "area");
        MessageRecord* secret = addMessage(m, 4, "secret", false);
        // INTEGER is the kernel's class, not one made here. The writer can name it only because
        // KERNEL was added as a library above.
        m->references[5] = classValue(basic(kTagInteger));
        // Level 0 makes the class private, so its name is written in debug mode only.
        addClass(m, 6, "Hidden", 0);
        MessageRecord* label = addMessage(m, 7, "label");
        fqCreateParent(circle, shape);
        fqCreateField(shape, label, 3, 7);
        fqCreateField(circle, radius, 0, 9);
        fqCreateField(circle, secret, -1, -1);
        fqCreateMethod(circle, area, 0, 12, emptyRoutine());
        // This method answers a kernel message that has no slot in m, unlike area, whose message
        // is in slot 3.
        fqCreateMethod(circle, gqKernel->kernelMessages[0], 0, 14, emptyRoutine());
        fqInherit();
        // errors[0] is evaluated only when the check fails, and then the list has an entry.
        // ASSERT_TRUE would not compile here, as it returns no value.
        EXPECT_TRUE(errors.empty()) << errors[0];
        return m;
    }

    // Named objects of every instance kind, nested and shared.
    ModuleRecord* things() {
        ModuleRecord* m = newModule("THINGS", 13);
        ClassRecord* point = addClass(m, 0, "Point");
        MessageRecord* x = addMessage(m, 1, "x");
        MessageRecord* y = addMessage(m, 2, "y");
        fqCreateField(point, x, -1, -1);
        fqCreateField(point, y, -1, -1);
        // Comes before the first kernelRecord, which takes the record's size from the class's
        // fieldSlots.
        fqInherit();
        Value origin = kernelRecord(point);
        setField(origin, x, makeInteger(0)); // y stays NONE: a subset of the fields
        addObject(m, 3, "origin", origin);
        addObject(m, 4, "greeting", kernelString("hello"));
        Value inner = kernelRecord(point);
        setField(inner, x, makeInteger(3));
        setField(inner, y, makeInteger(-4));
        // ReadObjectsKeepTheirContents finds these 13 elements by index, so their order is fixed:
        // inner is 2, origin 3 and the character 7. origin also has slot 3 of its own and must
        // stay one shared object, while inner and "nested" exist only inside the list.
        Value list = kernelArray({makeInteger(1), kernelString("nested"), inner, origin, gqVoid, gqTrue,
                                  gqFalse, makeValue(kTagCharacter, 'A'), makeValue(kTagRational, 0x18000),
                                  makeValue(kTagReal, 0x3FC00000), messageValue(gqKernel->kernelMessages[4]),
                                  classValue(point), kernelArray({})});
        addObject(m, 5, "list", list, 0);
        addObject(m, 6, "numbers", kernelVector(kClassIntegers, {1, 2, 0xFFFFFFFF}));
        addObject(m, 7, "reals", kernelVector(kClassReals, {0x3F800000}));
        // A second name for the object in slot 3; after reading, both slots must still hold the
        // same reference.
        addObject(m, 8, "alias", origin);
        addObject(m, 9, "answer", makeInteger(42));
        addObject(m, 10, "kind", classValue(point));
        // An object with no data at all, so the round trip covers a length of zero.
        addObject(m, 11, "empty", kernelVector(kClassVector, {}));
        addObject(m, 12, "flag", gqTrue);
        return m;
    }

    // Programs and variables of its own, and references to a library's items.
    ModuleRecord* programs() {
        // LIBA stays loaded, so reading a copy of PROGS finds the library by name.
        ModuleRecord* library = newModule("LIBA", 4);
        addClass(library, 0, "Widget");
        addObject(library, 1, "gWidget", makeInteger(7));
        addProgram(library, 2, "Run");
        addVariable(library, 3, "Shared");
        ModuleRecord* m = newModule("PROGS", 9, 0);
        addLibrary(m, library);
        addProgram(m, 0, "Main");
        addProgram(m, 1, "helper", 0);
        addVariable(m, 2, "counter");
        addVariable(m, 3, "hidden", 0);
        // Slots 4 to 7 repeat LIBA's slots 0 to 3, which the reading test relies on when it
        // compares slot with slot - 4. Slot 5 gets gWidget's value, the integer 7, since an
        // object's slot holds no record.
        m->references[4] = library->references[0];
        m->references[5] = library->references[1];
        m->references[6] = library->references[2];
        m->references[7] = library->references[3];
        // The name is that of a kernel message, so the slot must come to hold the kernel's record
        // and not a new one.
        addMessage(m, 8, "Dub");
        return m;
    }

    using Sample = std::function<ModuleRecord*(ModuleFormat&)>;
    // The list holds functions and not finished modules, so a test can build the same sample
    // afresh after changing the debug mode.
    static std::vector<std::pair<const char*, Sample>> samples() {
        return {{"shapes", [](ModuleFormat& f) { return f.shapes(); }},
                {"things", [](ModuleFormat& f) { return f.things(); }},
                {"programs", [](ModuleFormat& f) { return f.programs(); }}};
    }
};

TEST_F(ModuleFormat, EmptyModuleIsHeaderAndTenEmptySections) {
    ModuleRecord* empty = newModule("EMPTY", 0);
    std::vector<uint8_t> bytes = image(empty);
    EXPECT_EQ(bytes.size(), 39u);
    EXPECT_EQ(bytes, emptyModuleBytes());
    ModuleRecord* copy = nullptr;
    ASSERT_EQ(readInto("EMPTY2", bytes, &copy), kNoRaise);
    // The copy has another name and still gives the same bytes, so a module's own name is no part
    // of its stream.
    EXPECT_EQ(image(copy), bytes);
}

TEST_F(ModuleFormat, WriteReadWriteIsByteIdentical) {
    for (uint8_t debug : {1, 0}) {
        gqKernel->debug = debug;
        int copies = 0;
        for (auto& [name, build] : samples()) {
            SCOPED_TRACE(std::string(name) + (debug ? " debug" : " plain"));
            ModuleRecord* original = build(*this);
            std::vector<uint8_t> first = image(original);
            // The mode is part of the name because copies starts again at 0 in each mode: the
            // first sample is read as COPY01 in debug mode and as COPY00 in plain mode.
            std::string copyName = "COPY" + std::to_string(copies++) + std::to_string(debug);
            ModuleRecord* copy = nullptr;
            ASSERT_EQ(readInto(copyName.c_str(), first, &copy), kNoRaise)
                << (errors.empty() ? "" : errors[0]);
            EXPECT_EQ(image(copy), first);
            // Both modules go before the next mode builds samples under the same names again.
            withdrawModule(copy);
            withdrawModule(original);
        }
    }
}

TEST_F(ModuleFormat, ReadObjectsKeepTheirContents) {
    std::vector<uint8_t> bytes = image(things());
    ModuleRecord* m = nullptr;
    ASSERT_EQ(readInto("THINGS2", bytes, &m), kNoRaise);
    Value* slots = m->references;
    ASSERT_EQ(slots[0].tag, kTagType);
    auto* point = kernelPointer<ClassRecord>(slots[0].payload);
    // THINGS is still loaded with a Point of its own, so this shows that the reader made a new
    // class and did not find the old one.
    EXPECT_EQ(point->module, m);
    MessageRecord* x = kernelPointer<MessageRecord>(slots[1].payload);
    MessageRecord* y = kernelPointer<MessageRecord>(slots[2].payload);
    EXPECT_EQ(x, message("x")) << "a global message is shared";
    EXPECT_EQ(fieldOf(slots[3], x), makeInteger(0));
    // Only x was set before writing, so a field without a value must come back as NONE.
    EXPECT_EQ(fieldOf(slots[3], y), gqVoid);
    EXPECT_STREQ(dataOf(headerOf(slots[4])), "hello");
    EXPECT_EQ(headerOf(slots[4])->permanent, 1);
    Value* list = slotsOf(headerOf(slots[5]));
    // The size is in bytes: the 13 elements times the size of a Value.
    EXPECT_EQ(headerOf(slots[5])->dataSize, 13 * sizeof(Value));
    EXPECT_STREQ(dataOf(headerOf(list[1])), "nested");
    EXPECT_EQ(fieldOf(list[2], y), makeInteger(-4));
    EXPECT_EQ(list[3], slots[3]) << "a nested reference shares the object";
    EXPECT_EQ(list[7], makeValue(kTagCharacter, 'A'));
    EXPECT_EQ(list[8], makeValue(kTagRational, 0x18000));
    EXPECT_EQ(list[9], makeValue(kTagReal, 0x3FC00000));
    EXPECT_EQ(list[10], messageValue(gqKernel->kernelMessages[4]));
    // The class inside the list must be the copy's own Point from slot 0, not the one of the
    // module that was written.
    EXPECT_EQ(list[11], slots[0]);
    auto* numbers = reinterpret_cast<uint32_t*>(dataOf(headerOf(slots[6])));
    EXPECT_EQ(numbers[2], 0xFFFFFFFFu);
    EXPECT_EQ(headerOf(slots[6])->objectClass, basic(kClassIntegers));
    EXPECT_EQ(slots[8], slots[3]) << "an object that is another object's reference shares it";
    EXPECT_EQ(slots[9], makeInteger(42));
    EXPECT_EQ(slots[10], slots[0]);
    EXPECT_EQ(slots[12], gqTrue);
    ObjectRecord* alias = fqGetObject("alias", m, 1);
    ASSERT_NE(alias, nullptr);
    // The alias keeps a record and slot of its own, although its value is the object of slot 3.
    EXPECT_EQ(alias->slot, 8);
}

TEST_F(ModuleFormat, ReadReferencesResolveToTheLibrarysItems) {
    ModuleRecord* original = programs();
    std::vector<uint8_t> bytes = image(original);
    ModuleRecord* m = nullptr;
    ASSERT_EQ(readInto("PROGS2", bytes, &m), kNoRaise);
    ModuleRecord* library = fqGetModule("LIBA");
    // The values must equal the library's own, so for slot 4 the copy refers to the very Widget
    // record in LIBA's slot 0.
    for (uint16_t slot = 4; slot < 8; ++slot)
        EXPECT_EQ(m->references[slot], library->references[slot - 4]) << "slot " << slot;
    ASSERT_EQ(m->libraryCount, 1);
    EXPECT_EQ(m->libraries[0], library) << "an imported module already loaded is not read again";
    ASSERT_EQ(m->references[0].tag, kTagMachine);
    // The program belongs to the copy, not to PROGS, which is still loaded and has a Main too.
    EXPECT_EQ(kernelPointer<ProgramRecord>(m->references[0].payload)->module, m);
    EXPECT_EQ(m->references[8], messageValue(gqKernel->kernelMessages[24])) << "Dub is the kernel's message";
}

TEST_F(ModuleFormat, PlainModeDropsPrivateNamesAndFileNames) {
    gqKernel->debug = 0;
    // One module is written in both modes, so any difference in the bytes comes from the writer
    // and not from how the sample was built.
    ModuleRecord* m = shapes();
    std::vector<uint8_t> bytes = image(m);
    // Built from iterators, because the stream contains zero bytes and a C string would end at the
    // first one.
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    EXPECT_EQ(text.find("shapes.q"), std::string::npos);
    // A public name has to stay in plain mode, since other modules' references look items up by
    // name.
    EXPECT_NE(text.find("Circle"), std::string::npos);
    gqKernel->debug = 1;
    std::vector<uint8_t> debugBytes = image(m);
    text.assign(debugBytes.begin(), debugBytes.end());
    EXPECT_NE(text.find("Hidden"), std::string::npos);
    EXPECT_NE(text.find("shapes.q"), std::string::npos);
}

TEST_F(ModuleFormat, WriterRefusesWhatItCannotWrite) {
    ModuleRecord* longName = newModule("LONG", 1);
    // 256 characters is the first length that does not fit in one byte.
    addClass(longName, 0, std::string(256, 'n').c_str());
    int32_t code = 0;
    // Passing code keeps image from failing the test when the writer raises.
    image(longName, &code);
    EXPECT_EQ(code, kReportedErrors);
    EXPECT_FALSE(errors.empty());

    errors.clear();
    ModuleRecord* foreign = newModule("FOREIGN", 1);
    ModuleRecord* other = newModule("OTHER", 1);
    addClass(other, 0, "Elsewhere");
    // The same copying of a reference as in programs, but without addLibrary.
    foreign->references[0] = other->references[0];
    image(foreign, &code);
    EXPECT_EQ(code, kReportedErrors) << "a reference into a module that is not imported";

    errors.clear();
    ModuleRecord* handle = newModule("HANDLE", 1);
    addObject(handle, 0, "h", makeValue(kTagHandle, 3));
    image(handle, &code);
    EXPECT_EQ(code, kReportedErrors);
}

TEST_F(ModuleFormat, SavingGoesThroughATemporaryFile) {
    std::string folder = ::testing::TempDir() + "qel-save-XXXXXX";
    // mkdtemp replaces the six X's in place, so folder holds the real path only after this call,
    // and the paths below must be built later.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string path = folder + "/THINGS.qel";
    ModuleRecord* m = things();
    ASSERT_EQ(raised([&] { fqWriteModule(m, path.c_str()); }), kNoRaise);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> saved(4096);
    // fread answers how many bytes it got and the buffer shrinks to that. A file over 4096 bytes
    // would be cut here and fail the comparison below.
    saved.resize(std::fread(saved.data(), 1, saved.size(), file));
    std::fclose(file);
    EXPECT_EQ(saved, image(m));

    // A module that cannot be written leaves the saved file as it was.
    ModuleRecord* broken = newModule("BROKEN", 1);
    addObject(broken, 0, "h", makeValue(kTagPointer, 1));
    // Aimed at the path that already holds THINGS: had the writer emptied or partly overwritten
    // that file before failing, the bytes read next would differ.
    EXPECT_EQ(raised([&] { fqWriteModule(broken, path.c_str()); }), kReportedErrors);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> after(4096);
    after.resize(std::fread(after.data(), 1, after.size(), file));
    std::fclose(file);
    EXPECT_EQ(after, saved);

    errors.clear();
    std::string missing = folder + "/no/such/folder/X.qel";
    EXPECT_EQ(raised([&] { fqWriteModule(m, missing.c_str()); }), kReportedErrors);
    EXPECT_TRUE(reported("cannot save '" + missing + "'"));
    std::string command = "rm -rf '" + folder + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Streams that do not match their own counts, slots, kinds or lengths.
TEST_F(ModuleFormat, MismatchesAreReported) {
    std::vector<uint8_t> empty = emptyModuleBytes();
    // Answers a changed copy, so empty stays a good stream for the cases that follow.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = empty;
        bytes[at] = value;
        return bytes;
    };
    // Completes a stream whose first sections were written by hand. from is the number already
    // there: with 4, the next tag is tags[4], which is 21.
    auto sections = [](StreamBuilder& b, int from) {
        const uint8_t tags[] = {2, 4, 6, 23, 21, 8, 10, 10, 18, 18};
        for (int i = from; i < 10; ++i)
            b.section(tags[i], 0);
    };
    // The header gives the module one slot, so only slot 0 exists, yet the variable is declared in
    // slot 5.
    StreamBuilder variableOutside;
    variableOutside.header(1).section(2, 0).section(4, 0).section(6, 0).section(23, 1).declaration(22, 1, 5,
                                                                                                   "v");
    sections(variableOutside, 4);

    // Class P with field x; a record object that names y, which is no field of P.
    StreamBuilder notAField;
    notAField.header(4).section(2, 0).section(4, 0).section(6, 0).section(23, 0).section(21, 0);
    notAField.section(8, 2).declaration(9, 1, 1, "x").declaration(9, 1, 2, "y");
    notAField.section(10, 1).declaration(11, 1, 0, "P");
    notAField.section(10, 1).u1(11).u2(0).section(12, 0).section(14, 1).u1(15).u2(1).u2(0).u2(0).section(16,
                                                                                                         0);
    notAField.section(18, 1).declaration(19, 1, 3, "p").u1(33).u2(0);
    // The object's only field entry names message slot 2, which is y, while the class above lists
    // just slot 1, x.
    notAField.section(18, 1).u1(19).u2(3).u1(33).u2(0).u1(34).u2(1).u1(35).u2(2).u1(41).s4(1).s4(1);

    StreamBuilder noNul;
    noNul.header(1);
    sections(noNul, 0);
    // An empty section is 3 bytes, so this removes the last two, the object declarations and
    // definitions, which are then written with content.
    noNul.bytes.resize(noNul.bytes.size() - 6);
    noNul.section(18, 1).declaration(19, 1, 0, "s").u1(44).u2(2);
    // The length of 2 is used up by the two letters, leaving no room for the NUL that a string's
    // length must include.
    noNul.section(18, 1).u1(19).u2(0).u1(44).u2(2).u1('h').u1('i');

    StreamBuilder variableInInstance;
    variableInInstance.header(2).section(2, 0).section(4, 0).section(6, 0).section(23, 1).declaration(22, 1,
                                                                                                      0, "v");
    variableInInstance.section(21, 0).section(8, 0).section(10, 0).section(10, 0);
    variableInInstance.section(18, 1).declaration(19, 1, 1, "o").u1(32);
    // The object in slot 1 refers from inside its value to slot 0, which holds the variable v.
    variableInInstance.section(18, 1).u1(19).u2(1).u1(32).u2(0);

    StreamBuilder undeclaredDefinition;
    undeclaredDefinition.header(1);
    sections(undeclaredDefinition, 0);
    // Removes only the last section, the definitions. The empty object declarations stay, so the
    // definition added next is for a slot that nothing declared.
    undeclaredDefinition.bytes.resize(undeclaredDefinition.bytes.size() - 3);
    undeclaredDefinition.section(18, 1).u1(19).u2(0).u1(37);

    StreamBuilder foreignClass; // members for KERNEL's INTEGER
    foreignClass.header(1).section(2, 1).u1(3).longName("KERNEL").section(4, 0).section(6, 1);
    foreignClass.u1(11).u2(0).u2(0).u2(0xFFFF).u2(0xFFFF).name("INTEGER");
    // The first class section is empty and the second gives members to slot 0, which the reference
    // above filled with KERNEL's INTEGER. Only a class declared in the stream itself may get
    // members.
    foreignClass.section(23, 0).section(21, 0).section(8, 0).section(10, 0).section(10, 1).u1(11).u2(0);
    foreignClass.section(12, 0).section(14, 0).section(16, 0).section(18, 0).section(18, 0);

    StreamBuilder badCode;
    badCode.header(1).section(2, 0).section(4, 0).section(6, 0).section(23, 0).section(21, 1);
    badCode.declaration(20, 1, 0, "p").u2(3).u1(0xFF);
    sections(badCode, 5);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // False where a raise is required but the text "file mismatch" is not, as for invalid byte
        // code.
        bool mismatch;
    };
    // A complete module and one byte more: the reader must check that it has used up the whole
    // stream.
    std::vector<uint8_t> trailing = empty;
    trailing.push_back(0);
    const Case cases[] = {
        {"magic", with(0, 'X'), true},
        {"version", with(4, 2), true},
        {"main slot outside", with(8, 1), true},
        {"section tag", with(9, 3), true},
        {"cut short", std::vector<uint8_t>(empty.begin(), empty.end() - 1), true},
        {"trailing byte", trailing, true},
        {"variable slot outside", variableOutside.bytes, true},
        {"record field that is no field", notAField.bytes, true},
        {"string without its NUL", noNul.bytes, true},
        {"shared variable inside an instance", variableInInstance.bytes, true},
        {"definition without declaration", undeclaredDefinition.bytes, true},
        {"members for another module's class", foreignClass.bytes, true},
        {"invalid byte code", badCode.bytes, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a "file mismatch" from an earlier case would satisfy the check for this
        // one.
        errors.clear();
        std::string name = "BAD" + std::to_string(n++);
        EXPECT_EQ(readInto(name.c_str(), c.bytes), kReportedErrors);
        if (c.mismatch) {
            EXPECT_TRUE(reported("file mismatch"));
        }
        fqResetReportedErrors();
    }
}

TEST_F(ModuleFormat, ReferencesReportWhatTheyCannotResolve) {
    // Twin has level 1 in both modules, so neither wins. Top has level 1 in MODA and 2 in MODB, so
    // the lookup must choose MODB's.
    ModuleRecord* a = newModule("MODA", 2);
    addClass(a, 0, "Twin");
    addClass(a, 1, "Top", 1);
    ModuleRecord* b = newModule("MODB", 2);
    addClass(b, 0, "Twin");
    addClass(b, 1, "Top", 2);
    // Makes a module with a single reference in slot 0. A library of -1 leaves the library section
    // empty, so the name is looked up without a module and reported alone; with library 0 the
    // report reads MODA!name.
    auto referenceTo = [](const char* kind, int library, const std::string& name, uint8_t kindTag) {
        StreamBuilder s;
        s.header(1).section(2, library >= 0 ? 1 : 0);
        if (library >= 0) s.u1(3).longName(kind);
        s.section(4, 0)
            .section(6, 1)
            .u1(kindTag)
            .u2(static_cast<uint32_t>(library))
            .u2(0)
            .u2(0xFFFF)
            .u2(0xFFFF);
        s.name(name);
        for (uint8_t tag : {23, 21, 8, 10, 10, 18, 18})
            s.section(tag, 0);
        return s.bytes;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* report; // null: resolves
    };
    // The last argument selects the kind that is looked up, as the reports show: 11 a class, 19 an
    // object, 20 a program, 22 a variable and 9 a message.
    const Case cases[] = {
        {referenceTo("", -1, "Nowhere", 11), "Nowhere is no class"},
        {referenceTo("MODA", 0, "Nowhere", 11), "MODA!Nowhere is no class"},
        {referenceTo("", -1, "Twin", 11), "Twin is ambiguous"},
        {referenceTo("", -1, "Top", 11), nullptr},
        {referenceTo("", -1, "gNothing", 19), "gNothing is no object"},
        {referenceTo("", -1, "Nobody", 20), "Nobody is no program"},
        {referenceTo("MODA", 0, "Nobody", 22), "MODA!Nobody is no variable"},
        {referenceTo("", -1, "nothing", 9), "nothing is no message"},
    };
    int n = 0;
    for (const Case& c : cases) {
        errors.clear();
        ModuleRecord* m = nullptr;
        std::string name = "REF" + std::to_string(n++);
        int32_t code = readInto(name.c_str(), c.bytes, &m);
        if (c.report == nullptr) {
            EXPECT_EQ(code, kNoRaise);
            EXPECT_EQ(m->references[0], b->references[1]) << "the higher level wins";
        } else {
            EXPECT_EQ(code, kReportedErrors) << c.report;
            EXPECT_TRUE(reported(c.report)) << c.report;
        }
    }
}

TEST_F(ModuleFormat, AModuleImportingItselfIsReported) {
    StreamBuilder s;
    // This name must equal the one given to readInto, which creates the module before reading it.
    // With any other name the stream would simply import a library.
    s.header(0).section(2, 1).u1(3).longName("SELFISH");
    for (uint8_t tag : {4, 6, 23, 21, 8, 10, 10, 18, 18})
        s.section(tag, 0);
    EXPECT_EQ(readInto("SELFISH", s.bytes), kReportedErrors);
    EXPECT_TRUE(reported("SELFISH imports itself"));
}

// Every prefix of a sample and every one-byte change of it: a report and
// kReportedErrors (or a module that still reads), never a crash.
TEST_F(ModuleFormat, DamagedStreamsNeverCrash) {
    // Never reset, so each of the many modules read here gets a name of its own, across samples
    // and both loops.
    int n = 0;
    for (auto& [name, build] : samples()) {
        SCOPED_TRACE(name);
        ModuleRecord* original = build(*this);
        std::vector<uint8_t> bytes = image(original);
        // Stops before the full length, since the whole stream reads well. It starts at 0, so a
        // stream with no bytes must be reported too.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            errors.clear();
            ModuleRecord* m = nullptr;
            std::string copy = "CUT" + std::to_string(n++);
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            ASSERT_EQ(readInto(copy.c_str(), prefix, &m), kReportedErrors) << "cut at " << cut;
            EXPECT_FALSE(errors.empty());
            // readInto sets m before it reads, so there is a module to withdraw even after a
            // failed read.
            withdrawModule(m);
            fqResetReportedErrors();
        }
        for (size_t at = 0; at < bytes.size(); ++at) {
            errors.clear();
            std::vector<uint8_t> flipped = bytes;
            // Inverts all eight bits, for example 0x01 to 0xFE, so the byte is sure to differ from
            // the original.
            flipped[at] ^= 0xFF;
            ModuleRecord* m = nullptr;
            std::string copy = "FLIP" + std::to_string(n++);
            int32_t code = readInto(copy.c_str(), flipped, &m);
            // A change inside a library name names another library, looked for on disk (12).
            if (code != kNoRaise) {
                EXPECT_TRUE(code == kReportedErrors || code == kOutOfMemory)
                    << "flip at " << at << ": " << code;
                // Whichever of the two codes was raised, a report must come with it.
                EXPECT_FALSE(errors.empty()) << "flip at " << at;
            }
            withdrawModule(m);
            fqResetReportedErrors();
        }
        // The original stays loaded through both loops and goes before the next sample is built.
        withdrawModule(original);
    }
}

} // namespace
} // namespace qel::testing
