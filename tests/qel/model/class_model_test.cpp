// The class model: building reports, flattening, clashes, cycles, the column rules and a
// property test against a naive depth-first model of inheritance.

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "model_fixture.h"

namespace qel::testing {
namespace {

using ClassModel = ModelFixture;

// One row of the table: build does its operations on a fresh class, of which the last must be
// refused, and report is the message expected for it.
struct BuildCase {
    const char* name;
    std::function<void(ClassModel&, ClassRecord*)> build;
    const char* report;
};

TEST_F(ClassModel, BuildingOperationsReportDuplicates) {
    const BuildCase cases[] = {
        {"field over method",
         [](ClassModel& t, ClassRecord* c) {
             fqCreateMethod(c, t.message("SIZE"), 0, 0, nullptr);
             fqCreateField(c, t.message("SIZE"), 0, 0);
         },
         "SIZE is a method of cA"},
        {"field twice",
         [](ClassModel& t, ClassRecord* c) {
             fqCreateField(c, t.message("SIZE"), 0, 0);
             fqCreateField(c, t.message("SIZE"), 0, 0);
         },
         "SIZE is already a field of cA"},
        {"method over field",
         [](ClassModel& t, ClassRecord* c) {
             fqCreateField(c, t.message("SIZE"), 0, 0);
             fqCreateMethod(c, t.message("SIZE"), 0, 0, nullptr);
         },
         "SIZE is a field of cA"},
        {"method twice",
         [](ClassModel& t, ClassRecord* c) {
             fqCreateMethod(c, t.message("SIZE"), 0, 0, nullptr);
             fqCreateMethod(c, t.message("SIZE"), 0, 0, nullptr);
         },
         "SIZE is already a method of cA"},
        {"parent twice",
         [](ClassModel& t, ClassRecord* c) {
             ClassRecord* parent = t.makeClass("cP");
             fqCreateParent(c, parent);
             fqCreateParent(c, parent);
         },
         "cP is already a parent of cA"},
    };
    for (const BuildCase& test : cases) {
        SCOPED_TRACE(test.name);
        errors.clear();
        ClassRecord* owner = makeClass("cA");
        test.build(*this, owner);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], test.report);
        // The refused operation must leave no entry behind. Counting over all three lists also
        // catches an entry put on another list, as when a method is refused because the field came
        // first.
        int entries = 0;
        for (FieldEntry* f = owner->fieldList; f; f = f->next)
            ++entries;
        for (MethodEntry* m = owner->methodList; m; m = m->next)
            ++entries;
        for (ParentEntry* p = owner->parentList; p; p = p->next)
            ++entries;
        EXPECT_EQ(entries, 1);
        fqDeleteClass(owner);
    }
}

TEST_F(ClassModel, ClassWithoutFieldsHasNoTables) {
    ClassRecord* empty = makeClass("cEmpty");
    fqInherit();
    EXPECT_EQ(empty->flattened, 1);
    EXPECT_EQ(empty->fieldSlots, 0);
    // No field means no column, so -1 stands for the empty range, no table is allocated, and an
    // instance is a bare header with no data.
    EXPECT_EQ(empty->topFieldColumn, -1);
    EXPECT_EQ(empty->slotTable, nullptr);
    EXPECT_EQ(empty->fieldMap, nullptr);
    EXPECT_EQ(empty->methodTable, nullptr);
    Value object = instance(empty);
    EXPECT_EQ(object.tag, kTagObject);
    EXPECT_EQ(headerOf(object)->dataSize, 0u);
    EXPECT_EQ(headerOf(object)->size, sizeof(HeapHeader));
}

TEST_F(ClassModel, FieldReachedThroughTwoParentsIsOneField) {
    ClassRecord* root = makeClass("cR");
    ClassRecord* left = makeClass("cP");
    ClassRecord* right = makeClass("cQ");
    ClassRecord* bottom = makeClass("cX");
    fqCreateField(root, message("F"), 0, 0);
    fqCreateParent(left, root);
    fqCreateParent(right, root);
    fqCreateParent(bottom, left);
    fqCreateParent(bottom, right);
    // cX gets F along both cP and cQ. Both paths lead to the same field of cR, so it takes one
    // slot and reports nothing.
    fqInherit();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(bottom->fieldSlots, 1);
}

TEST_F(ClassModel, UnrelatedParentsWithOneMethodClashUnlessTheClassDefinesIt) {
    ClassRecord* left = makeClass("cP");
    ClassRecord* right = makeClass("cQ");
    ClassRecord* bottom = makeClass("cX");
    ClassRecord* settled = makeClass("cY");
    fqCreateMethod(left, message("M"), 0, 0, nullptr);
    fqCreateMethod(right, message("M"), 0, 0, nullptr);
    fqCreateParent(bottom, left);
    fqCreateParent(bottom, right);
    fqCreateParent(settled, left);
    fqCreateParent(settled, right);
    fqCreateMethod(settled, message("M"), 0, 0, nullptr);
    fqInherit();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "M is a method of cP and a method of cQ");
    push(instance(settled));
    EXPECT_EQ(fqLookupMethod(machine, message("M"))->owner, settled);
    pop();
}

TEST_F(ClassModel, TheMoreDerivedMethodWinsWithAWarning) {
    ModuleRecord* module = fqCreateModule("Shapes");
    ClassRecord* base = makeClass("cP", module);
    ClassRecord* derived = makeClass("cQ", module);
    fqCreateParent(derived, base);
    fqCreateMethod(base, message("M"), 0, 0, nullptr);
    fqCreateMethod(derived, message("M"), 0, 0, nullptr);
    ClassRecord* first = makeClass("cX", module);
    fqCreateParent(first, derived); // parents are taken newest first: cP, then cQ
    fqCreateParent(first, base);
    ClassRecord* second = makeClass("cY", module);
    fqCreateParent(second, base); // cQ first brings cP along
    fqCreateParent(second, derived);
    fqInherit();
    EXPECT_TRUE(errors.empty());
    // Just one warning from two classes: in cX, cP's M is in place when cQ's more derived one
    // replaces it, while in cY cQ's comes first and cP's adds nothing new.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "M is the method of Shapes!cQ by default");
    for (ClassRecord* owner : {first, second}) {
        push(instance(owner));
        EXPECT_EQ(fqLookupMethod(machine, message("M"))->owner, derived);
        pop();
    }
}

TEST_F(ClassModel, FlatteningReportsClashes) {
    struct Case {
        const char* name;
        std::function<void(ClassModel&)> build;
        const char* report;
    };
    // Parents are merged newest first, so cQ is in place when cP arrives. The report names the
    // arriving member first and the one already there second: a method of cP meeting a field of cQ
    // reads "F is a method of cP and a field of cQ".
    const Case cases[] = {
        {"two fields",
         [](ClassModel& t) {
             ClassRecord *p = t.makeClass("cP"), *q = t.makeClass("cQ"), *x = t.makeClass("cX");
             fqCreateField(p, t.message("F"), 0, 0);
             fqCreateField(q, t.message("F"), 0, 0);
             fqCreateParent(x, p);
             fqCreateParent(x, q);
         },
         "F is a field of cP and a field of cQ"},
        {"method merged after field",
         [](ClassModel& t) {
             ClassRecord *p = t.makeClass("cP"), *q = t.makeClass("cQ"), *x = t.makeClass("cX");
             fqCreateField(q, t.message("F"), 0, 0);
             fqCreateMethod(p, t.message("F"), 0, 0, nullptr);
             fqCreateParent(x, p);
             fqCreateParent(x, q);
         },
         "F is a method of cP and a field of cQ"},
        {"field merged after method",
         [](ClassModel& t) {
             ClassRecord *p = t.makeClass("cP"), *q = t.makeClass("cQ"), *x = t.makeClass("cX");
             fqCreateField(p, t.message("F"), 0, 0);
             fqCreateMethod(q, t.message("F"), 0, 0, nullptr);
             fqCreateParent(x, p);
             fqCreateParent(x, q);
         },
         "F is a field of cP and a method of cQ"},
        {"cycle",
         [](ClassModel& t) {
             ClassRecord *a = t.makeClass("cA"), *b = t.makeClass("cB");
             fqCreateParent(a, b);
             fqCreateParent(b, a);
         },
         nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        errors.clear();
        test.build(*this);
        fqInherit();
        ASSERT_EQ(errors.size(), 1u);
        if (test.report != nullptr) {
            EXPECT_EQ(errors[0], test.report);
        } else {
            // Which class closes the cycle depends on where flattening starts, so either name is
            // accepted and the row has no fixed report.
            EXPECT_TRUE(errors[0] == "cA is itself" || errors[0] == "cB is itself") << errors[0];
        }
        // The names are used again by the next row. fqGetClass answers null for a class this row
        // did not make.
        for (const char* name : {"cA", "cB", "cP", "cQ", "cX"})
            if (ClassRecord* owner = fqGetClass(name, nullptr, 0)) fqDeleteClass(owner);
    }
}

TEST_F(ClassModel, ClassesOfACycleAreStillFlattened) {
    ClassRecord* a = makeClass("cA");
    ClassRecord* b = makeClass("cB");
    ClassRecord* other = makeClass("cOther");
    fqCreateField(other, message("F"), 0, 0);
    fqCreateField(a, message("G"), 0, 0);
    fqCreateParent(a, b);
    fqCreateParent(b, a);
    fqCreateParent(b, other);
    fqInherit();
    // Both classes are still built despite the cycle, so cB's instance reaches F through cOther
    // and conforms to cA, its parent.
    EXPECT_EQ(a->flattened, 1);
    EXPECT_EQ(b->flattened, 1);
    push(instance(b));
    EXPECT_EQ(raised([&] { put("F", makeInteger(3)); }), kNoRaise);
    EXPECT_EQ(get("F"), makeInteger(3));
    fqConform(machine, a);
    EXPECT_EQ(machine->accumulator, gqTrue);
    pop();
}

TEST_F(ClassModel, CollidingColumnsMoveAndOlderClassesKeepReadingTheirFields) {
    ClassRecord* left = makeClass("cLeft");
    ClassRecord* right = makeClass("cRight");
    fqCreateField(left, message("F"), 0, 0);
    fqCreateField(right, message("G"), 0, 0);
    fqInherit();
    // No class has both fields yet, so nothing keeps their columns apart.
    ASSERT_EQ(message("F")->fieldColumn, message("G")->fieldColumn); // both took column 0
    // Older objects are made before the columns move.
    push(instance(left));
    put("F", makeInteger(11));
    push(instance(right));
    put("G", makeInteger(22));

    ClassRecord* both = makeClass("cBoth");
    fqCreateParent(both, left);
    fqCreateParent(both, right);
    // cBoth needs F and G at once, so one of the two messages must take another column, and the
    // tables of the class that uses it have to follow.
    fqInherit();
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(message("F")->fieldColumn, message("G")->fieldColumn);
    // Both objects were made and filled before the columns moved, and must still answer their
    // values. cRight's instance is on top, with cLeft's beneath it.
    EXPECT_EQ(get("G"), makeInteger(22));
    pop();
    EXPECT_EQ(get("F"), makeInteger(11));
    // cLeft has no G, and the lookup must notice this rather than read whatever its table has at
    // G's column.
    EXPECT_EQ(raised([&] { get("G"); }), kRuntimeFailure);
    pop();
    push(instance(both));
    put("F", makeInteger(1));
    put("G", makeInteger(2));
    EXPECT_EQ(get("F"), makeInteger(1));
    EXPECT_EQ(get("G"), makeInteger(2));
    pop();
}

TEST_F(ClassModel, ColumnsStopAtTheLimit) {
    ClassRecord* wide = makeClass("cWide");
    // The bound is inclusive, so kLargestColumn + 1 fields fill columns 0 to kLargestColumn and
    // leave none for ONEMORE.
    for (int column = 0; column <= kLargestColumn; ++column) {
        MessageRecord* field = fqCreateMessage(fqCreateName(("f" + std::to_string(column)).c_str()), nullptr);
        // Presetting the column gives each field a place of its own in advance. The limit has to
        // fit int16_t for the cast to keep its value.
        field->fieldColumn = static_cast<int16_t>(column);
        fqCreateField(wide, field, 0, 0);
    }
    fqCreateField(wide, message("ONEMORE"), 0, 0);
    fqInherit();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "the field table of cWide is too complex");
    EXPECT_EQ(wide->topFieldColumn, kLargestColumn);
    // The field that found no column keeps -1. The rest of the class still works, while reading
    // ONEMORE raises.
    EXPECT_EQ(message("ONEMORE")->fieldColumn, -1);
    push(instance(wide));
    put("f32766", makeInteger(7));
    EXPECT_EQ(get("f32766"), makeInteger(7));
    EXPECT_EQ(raised([&] { get("ONEMORE"); }), kRuntimeFailure);
    pop();
}

TEST_F(ClassModel, ChangingAParentRebuildsItsDescendants) {
    ClassRecord* base = makeClass("cBase");
    ClassRecord* middle = makeClass("cMiddle");
    ClassRecord* leaf = makeClass("cLeaf");
    fqCreateParent(middle, base);
    fqCreateParent(leaf, middle);
    fqCreateField(base, message("A"), 0, 0);
    fqInherit();
    EXPECT_EQ(leaf->fieldSlots, 1);
    fqCreateField(base, message("B"), 0, 0);
    fqCreateMethod(base, message("RUN"), 0, 0, nullptr);
    // Neither cMiddle nor cLeaf was touched, so the change in cBase has to reach them through the
    // parent links: cLeaf goes from one slot to two.
    fqInherit();
    EXPECT_EQ(leaf->fieldSlots, 2);
    push(instance(leaf));
    put("B", makeInteger(9));
    EXPECT_EQ(get("B"), makeInteger(9));
    EXPECT_EQ(fqLookupMethod(machine, message("RUN"))->owner, base);
    pop();
    fqInheritAll();
    EXPECT_EQ(leaf->fieldSlots, 2);
    EXPECT_EQ(leaf->flattened, 1);
}

// ---- property test ----

// A random class graph: class i's parents are earlier classes. Field messages have one
// defining class; a method message is defined along a chain of descendants, so that every
// class has one most-derived answer and no clash is reported.
struct Graph {
    std::vector<std::vector<int>> parents;
    std::vector<std::vector<int>> fields;  // own field message indexes
    std::vector<std::vector<int>> methods; // own method message indexes
    // Walks the parents with an explicit stack and leaves x itself out. An ancestor reached twice
    // is expanded once: with 3 below 1 and 2, and both below 0, class 0 is pushed twice and the
    // answer is {0, 1, 2}.
    std::set<int> ancestors(int x) const {
        std::set<int> seen;
        std::vector<int> stack(parents[x].begin(), parents[x].end());
        while (!stack.empty()) {
            int p = stack.back();
            stack.pop_back();
            if (!seen.insert(p).second) continue;
            stack.insert(stack.end(), parents[p].begin(), parents[p].end());
        }
        return seen;
    }
};

class ClassModelProperty : public ModelFixture {
  protected:
    // Index i means the same class here and in graph, and message indexes match positions in
    // fieldMessages and methodMessages. Whatever is added to one side must be added to the other,
    // or the comparison loses its meaning.
    std::vector<ClassRecord*> classes;
    std::vector<MessageRecord*> fieldMessages, methodMessages;
    Graph graph;
    int fieldCount = 0;

    // Appends to both sides, so a second call extends the graph: new classes may take any earlier
    // class as a parent, including those of the first call.
    void addClasses(std::mt19937& random, int count, int methodMessageCount) {
        int first = static_cast<int>(classes.size());
        for (int i = first; i < first + count; ++i) {
            classes.push_back(makeClass(("c" + std::to_string(i)).c_str()));
            graph.parents.emplace_back();
            graph.fields.emplace_back();
            graph.methods.emplace_back();
            // Class 0 gets no parents, as there is none earlier and random() % i would divide by
            // zero.
            int parentCount = i == 0 ? 0 : static_cast<int>(random() % 4);
            for (int k = 0; k < parentCount; ++k) {
                int parent = static_cast<int>(random() % i);
                auto& list = graph.parents[i];
                // A repeated pick is dropped, because fqCreateParent would report it and
                // compareWithModel demands that errors is empty. A class may thus end up with
                // fewer than parentCount parents.
                if (std::find(list.begin(), list.end(), parent) == list.end()) list.push_back(parent);
            }
            for (int parent : graph.parents[i])
                fqCreateParent(classes[i], classes[parent]);
            int ownFields = static_cast<int>(random() % 4);
            for (int k = 0; k < ownFields; ++k) {
                int index = fieldCount++;
                fieldMessages.push_back(
                    fqCreateMessage(fqCreateName(("f" + std::to_string(index)).c_str()), nullptr));
                graph.fields[i].push_back(index);
                fqCreateField(classes[i], fieldMessages[index], 0, 0);
            }
        }
        for (int m = 0; m < methodMessageCount; ++m) {
            int index = static_cast<int>(methodMessages.size());
            methodMessages.push_back(
                fqCreateMessage(fqCreateName(("m" + std::to_string(index)).c_str()), nullptr));
            // A chain of definers, each a descendant of the one before.
            int definer = first + static_cast<int>(random() % count);
            for (int depth = 0; depth < 3 && definer >= 0; ++depth) {
                graph.methods[definer].push_back(index);
                fqCreateMethod(classes[definer], methodMessages[index], 0, 0, nullptr);
                std::vector<int> descendants;
                // Parents have lower indexes than their children, so descendants can only be found
                // above definer.
                for (int d = definer + 1; d < static_cast<int>(classes.size()); ++d)
                    if (graph.ancestors(d).count(definer)) descendants.push_back(d);
                // The condition groups as (empty or odd) ? -1 : pick, so the chain ends when there
                // is no descendant or on half of the draws, and the modulus is never taken by
                // zero.
                definer =
                    descendants.empty() || random() % 2 ? -1 : descendants[random() % descendants.size()];
            }
        }
    }

    // The most derived definer of a method message among x and its ancestors, or -1.
    int expectedMethodOwner(int x, int message) const {
        std::set<int> lineage = graph.ancestors(x);
        lineage.insert(x);
        int best = -1;
        for (int c : lineage) {
            const auto& own = graph.methods[c];
            if (std::find(own.begin(), own.end(), message) == own.end()) continue;
            // The definers lie on one chain, so replacing best by its descendant ends at the
            // lowest. With definers 2 and 5, 5 below 2, and x below 5, best goes from -1 to 2 to
            // 5.
            if (best < 0 || graph.ancestors(c).count(best)) best = c;
        }
        return best;
    }

    void compareWithModel() {
        // A failed ASSERT leaves just this function; the caller goes on and looks at HasFailure.
        ASSERT_TRUE(errors.empty()) << errors.front();
        for (int x = 0; x < static_cast<int>(classes.size()); ++x) {
            SCOPED_TRACE("class " + std::to_string(x));
            std::set<int> lineage = graph.ancestors(x);
            std::set<int> expectedFields;
            for (int c : lineage)
                expectedFields.insert(graph.fields[c].begin(), graph.fields[c].end());
            expectedFields.insert(graph.fields[x].begin(), graph.fields[x].end());
            EXPECT_EQ(classes[x]->fieldSlots, expectedFields.size());

            push(instance(classes[x]));
            for (int f = 0; f < fieldCount; ++f) {
                bool has = expectedFields.count(f) != 0;
                fqSupply(machine, fieldMessages[f]);
                EXPECT_EQ(machine->accumulator, makeBoolean(has)) << "field " << f;
                if (has) {
                    // First the fields are written, then they are read in a second loop, so two
                    // fields sharing a slot would show as an overwritten value. Field 5 of class 2
                    // holds 2005.
                    put(fieldMessages[f]->name, makeInteger(1000 * x + f));
                } else {
                    EXPECT_EQ(raised([&] { fqGet(machine, fieldMessages[f]); }), kRuntimeFailure);
                }
            }
            for (int f : expectedFields)
                EXPECT_EQ(get(fieldMessages[f]->name), makeInteger(1000 * x + f)) << "field " << f;
            for (int m = 0; m < static_cast<int>(methodMessages.size()); ++m) {
                int owner = expectedMethodOwner(x, m);
                if (owner < 0) {
                    EXPECT_EQ(raised([&] { fqLookupMethod(machine, methodMessages[m]); }), kRuntimeFailure);
                    fqSupply(machine, methodMessages[m]);
                    EXPECT_EQ(machine->accumulator, gqFalse);
                } else {
                    EXPECT_EQ(fqLookupMethod(machine, methodMessages[m])->owner, classes[owner])
                        << "method " << m;
                }
            }
            for (int a = 0; a < static_cast<int>(classes.size()); ++a) {
                fqConform(machine, classes[a]);
                EXPECT_EQ(machine->accumulator, makeBoolean(a == x || lineage.count(a)))
                    << "conform to " << a;
            }
            pop();
        }
    }
};

TEST_F(ClassModelProperty, ColumnTablesAgreeWithADepthFirstModel) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A fixed seed gives the same graph on each run, so a trace naming the seed is enough to
        // repeat a failure.
        std::mt19937 random(seed);
        addClasses(random, 30, 25);
        fqInherit();
        compareWithModel();
        // A second load on top: new classes below the old ones, new fields on old ones.
        addClasses(random, 20, 15);
        // The classes are drawn from both batches. Each new field has a message of its own, so no
        // clash can arise, but the tables of the descendants have to be rebuilt.
        for (int k = 0; k < 3; ++k) {
            int x = static_cast<int>(random() % classes.size());
            int index = fieldCount++;
            fieldMessages.push_back(
                fqCreateMessage(fqCreateName(("f" + std::to_string(index)).c_str()), nullptr));
            graph.fields[x].push_back(index);
            fqCreateField(classes[x], fieldMessages[index], 0, 0);
        }
        fqInherit();
        compareWithModel();
        // Recomputing everything must give the same answers as the step by step builds before it.
        fqInheritAll();
        compareWithModel();
        if (HasFailure()) return;
        // The next seed uses names such as c0, f0 and m0 again, so classes and messages go.
        // Classes are deleted first, as their fields and methods refer to the messages.
        for (ClassRecord* owner : classes)
            fqDeleteClass(owner);
        for (MessageRecord* m : fieldMessages)
            fqDeleteMessage(m);
        for (MessageRecord* m : methodMessages)
            fqDeleteMessage(m);
        // The pointers are dead now, and indexes restart at 0 for the next seed, so all of these
        // have to be reset together.
        classes.clear();
        fieldMessages.clear();
        methodMessages.clear();
        graph = Graph{};
        fieldCount = 0;
        fqCollectMachineHeaps(machine);
    }
}

} // namespace
} // namespace qel::testing
