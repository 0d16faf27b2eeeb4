// Parse trees of the edge cases of each grammar level: modules, classes and instances,
// routines, instructions and expressions.

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Parses short sources and compares the trees, dumped as text, with the expected dumps. A table
// row goes through expectTrees, which puts a module header before it and dumps classes, programs
// and objects, or through expectBodies, which wraps it in the do block of a fixed program and
// dumps that block alone. Tests of the module node, references, messages, libraries and externals
// call parse directly and dump single lists of the parser. Debug blocks are skipped as long as the
// kernel's debug field keeps the 0 that SetUp stores.
struct TreeRow {
    std::string units;    // source after the module header "module is M end;"
    std::string expected; // dumpUnits: classes | programs | objects
};

class Tree : public ParserFixture {
  protected:
    void expectTrees(const std::vector<TreeRow>& rows) {
        for (const TreeRow& row : rows) {
            ParseOutcome outcome = parse("module is M end;\n" + row.units);
            // Comparing the whole vector instead of its size makes a failure print the messages of
            // the parse.
            EXPECT_EQ(outcome.reports, std::vector<std::string>{}) << row.units;
            EXPECT_EQ(dumpUnits(outcome.parser), row.expected) << row.units;
        }
    }
    // The do block of program p's routine.
    void expectBodies(const std::vector<std::pair<std::string, std::string>>& rows) {
        for (const auto& [body, expected] : rows) {
            // The fixed declarations settle the slot numbers in the expected dumps: a is slot 3, b
            // is slot 4, l is slot -1, and the result is slot 0. A name declared nowhere, such as
            // x, comes out as global.
            ParseOutcome outcome = parse("module is M end;\nprogram p(a, b) use l; do " + body + " end;");
            EXPECT_EQ(outcome.reports, std::vector<std::string>{}) << body;
            ParseNode* program = firstChild(outcome.parser->programs);
            // A failed ASSERT returns from the helper, so the rows after it are not run, and
            // childAt below is not handed a null program.
            ASSERT_NE(program, nullptr) << body;
            // childAt counts from one. Child 2 of the program is its routine, after the name; the
            // routine's children are arguments, assertions, locals, do block and undo block, so
            // child 4 is the do block.
            EXPECT_EQ(dumpChildren(childAt(childAt(program, 2), 4)), expected) << body;
        }
    }
};

TEST_F(Tree, ModuleForms) {
    ParseOutcome outcome = parse("module is NAME end;");
    EXPECT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(dumpTree(outcome.parser->moduleNode), "(module (ref NAME))");
    EXPECT_EQ(dumpChildren(outcome.parser->references), "(reference (name NAME))");
    // The list holds "qelPoke" although the source has no external clause. It takes position 0, so
    // the first selector a source declares gets 1, as the external rows in Routines show.
    EXPECT_EQ(dumpChildren(outcome.parser->externals), "(string \"qelPoke\")");

    // A class and properties after the colon describe the module itself, which then yields an
    // object under the module's own name.
    outcome = parse("module Doc: cDoc with X: 1; end;\nclass cDoc has X; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
    EXPECT_EQ(dumpTree(outcome.parser->moduleNode), "(module (ref Doc))");
    EXPECT_EQ(dumpChildren(outcome.parser->objects),
              "(object (name Doc) (record (ref cDoc) (properties (property (ref X) (int 1)))))");
    // Doc, cDoc and X are mentioned five times in the source; the count follows the three distinct
    // names, not the mentions.
    EXPECT_EQ(outcome.parser->slotCount, 3u);

    // The colon stands for "is", and the name before it may be left out. A library may be given as
    // a string or an identifier, and Lib and LIB stay two entries although they differ only in
    // case.
    outcome = parse("module : M import \"Lib\"; LIB; use g; h; end;");
    EXPECT_EQ(dumpChildren(outcome.parser->libraries), "(library Lib) (library LIB)");
    EXPECT_EQ(dumpChildren(outcome.parser->variables), "(variable (name g)) (variable (name h))");
}

// An instance with a "has" part gets a class of its own, whose parent is the class named in the
// source. Its name is an underscore and the path to the instance: _o for object o, _o_f for its
// property f, _o_1 and _o_2 for array elements, counted from one. A nested class is listed before
// the one around it, hence _o_f_g before _o_f.
TEST_F(Tree, ClassesObjectsAndInstances) {
    // Constants are converted during the parse: a rational is scaled by 65536, so 1:2 gives 32768
    // and 3:4 gives 49152. An empty {} stays a plain vector, since no element decides its kind.
    expectTrees({
        {"class cShape end;", "(class (name cShape) (parents) (fields) (methods))||"},
        {"class cShape is cA; cB; has X; end;", "(class (name cShape) (parents (parent (ref cA)) (parent "
                                                "(ref cB))) (fields (field (ref X))) (methods))||"},
        {"class c has binary +(x) do result := x; end; end;",
         "(class (name c) (parents) (fields) (methods (method (op binary +) (routine (arguments (name x)) "
         "(block) "
         "(locals) (block (evaluate (slot 3)) (slot-store 0)) (block)))))||"},
        {"object o is cA;", "||(object (name o) (ref cA))"},
        {"object o is cA with f: 1; end;",
         "||(object (name o) (record (ref cA) (properties (property (ref f) (int 1)))))"},
        {"object o is cA has g; end;", "(class (name _o) (parents (parent (ref cA))) (fields (field (ref "
                                       "g))) (methods))||(object (name o) (record "
                                       "(ref _o) (properties)))"},
        {"object o is [];", "||(object (name o) (array))"},
        {"object o is [1, \"s\", n, binary <=, {1, $FF, -2}];",
         "||(object (name o) (array (int 1) (string \"s\") (ref n) (op binary <=) (integers (int 1) (int "
         "255) (int -2))))"},
        {"object o is {};", "||(object (name o) (vector))"},
        {"object o is {1:2, 3:4};", "||(object (name o) (rationals (rational 32768) (rational 49152)))"},
        {"object o is {'a', 'b'};", "||(object (name o) (characters (char 97) (char 98)))"},
        {"object o is [1, debug 2; end];", "||(object (name o) (array (int 1)))"},
        {"object o is cA with f: cB has x; with g: cC has y; end; end; end;",
         "(class (name _o_f_g) (parents (parent (ref cC))) (fields (field (ref y))) (methods)) (class (name "
         "_o_f) "
         "(parents (parent (ref cB))) (fields (field (ref x))) (methods))||(object (name o) (record (ref cA) "
         "(properties (property (ref f) (record (ref _o_f) (properties (property (ref g) (record (ref "
         "_o_f_g) "
         "(properties)))))))))"},
        {"object o is [cA has x; end, cB has y; end];",
         "(class (name _o_1) (parents (parent (ref cA))) (fields (field (ref x))) (methods)) (class (name "
         "_o_2) "
         "(parents (parent (ref cB))) (fields (field (ref y))) (methods))||(object (name o) (array (record "
         "(ref _o_1) "
         "(properties)) (record (ref _o_2) (properties))))"},
    });
}

TEST_F(Tree, Routines) {
    // Locals are numbered downwards from -1 in order of declaration. The skipped debug block
    // leaves y without a slot, so x is -1 and z is -2.
    expectTrees({
        {"program main() end;",
         "|(program (name main) (routine (arguments) (block) (locals) (block) (block)))|"},
        {"program p(a, ...) a > 0; use x; debug y; end; z; do result := x + z; undo redo; end;",
         "|(program (name p) (routine (open-arguments (name a)) (block (check (send (slot 3) (op binary >) "
         "(parameters (int 0))))) (locals (name x) (name z)) (block (evaluate (send (slot -1) (op binary +) "
         "(parameters (slot -2)))) (slot-store 0)) (block (redo))))|"},
        {"class c has f() external \"cF\"; g() external \"cG\"; end;",
         "(class (name c) (parents) (fields) (methods (method (ref f) (routine (arguments) (block) (locals) "
         "(block "
         "(external 1)) (block))) (method (ref g) (routine (arguments) (block) (locals) (block (external 2)) "
         "(block)))))||"},
    });
    // Set only after the first table, whose rows rely on debug blocks being skipped. SetUp puts
    // the field back to 0 for the next test.
    gqKernel->debug = 1;
    // Now y is declared and takes -2, which moves z to -3.
    expectTrees(
        {{"program p() use x; debug y; end; z; do result := y + z; end;",
          "|(program (name p) (routine (arguments) (block) (locals (name x) (name y) (name z)) (block "
          "(evaluate (send (slot -2) (op binary +) (parameters (slot -3)))) (slot-store 0)) (block)))|"}});
}

TEST_F(Tree, Instructions) {
    // Names match without regard to case and keep their first spelling, so m in p.m(1) dumps as M,
    // the module's name. A member name that is also a parameter becomes its slot, as b does in
    // a.b. A final else is a branch whose condition is (true). The place of "while" picks the loop
    // node: after the body it gives loop-while, before it while-loop.
    expectBodies({
        {"p.m(1);", "(evaluate (send (global p) (global M) (parameters (int 1))))"},
        {"a = b;", "(evaluate (send (slot 3) (op binary =) (parameters (slot 4))))"},
        {"result := 1;", "(evaluate (int 1)) (slot-store 0)"},
        {"a.b := 3;", "(field-store (slot 3) (slot 4) (int 3))"},
        {"g := 1; program := 2;", "(evaluate (int 1)) (global-store g) (evaluate (int 2)) (program-store)"},
        {"if a then x; else if b then y; else z; end;", "(if (branch (slot 3) (block (evaluate (global x)))) "
                                                        "(branch (slot 4) (block (evaluate (global y)))) "
                                                        "(branch (true) (block (evaluate (global z)))))"},
        {"from i := 0; loop i := i + 1; while i < 10;",
         "(loop-while (block (evaluate (int 0)) (global-store i)) (block (evaluate (send (global i) (op "
         "binary +) "
         "(parameters (int 1)))) (global-store i)) (block) (send (global i) (op binary <) (parameters (int "
         "10))))"},
        {"from x := 1; while x < 3 loop x := x + 1; step l := 2; end;",
         "(while-loop (block (evaluate (int 1)) (global-store x)) (send (global x) (op binary <) (parameters "
         "(int 3))) "
         "(block (evaluate (send (global x) (op binary +) (parameters (int 1)))) (global-store x)) (block "
         "(evaluate "
         "(int 2)) (slot-store -1)))"},
        {"from until done loop end;", "(until-loop (block) (global done) (block) (block))"},
        {"check a; share g;", "(check (slot 3)) (share g)"},
        {"debug undeclared := 1; end;", ""},
    });
}

TEST_F(Tree, Expressions) {
    // "not" binds tighter than "=" but looser than "is?", while "argument @" takes the whole of a
    // + 1 unless parentheses end it. Operators of one level group to the left. The place of "..."
    // among the arguments is not kept, so both calls of x.f give the same tree.
    expectBodies({
        {"1 + 2 * 3;", "(evaluate (send (int 1) (op binary +) (parameters (send (int 2) (op binary *) "
                       "(parameters (int 3))))))"},
        {"not a = b;",
         "(evaluate (send (send (slot 3) (op unary not) (parameters)) (op binary =) (parameters (slot 4))))"},
        {"not x is? T;", "(evaluate (send (is? (global x) (global T)) (op unary not) (parameters)))"},
        {"argument @ a + 1;", "(evaluate (argument (send (slot 3) (op binary +) (parameters (int 1)))))"},
        {"1 + (argument @ 2);", "(evaluate (send (int 1) (op binary +) (parameters (argument (int 2)))))"},
        {"a.b.c;", "(evaluate (field-read (field-read (slot 3) (slot 4)) (global c)))"},
        {"a.b(1).c(2);",
         "(evaluate (send (send (slot 3) (slot 4) (parameters (int 1))) (global c) (parameters (int 2))))"},
        {"(p(1)).q;", "(evaluate (field-read (run (global p) (parameters (int 1))) (global q)))"},
        {"new T(1);", "(evaluate (run (new (global T)) (parameters (int 1))))"},
        {"self.cE:M(a);", "(evaluate (inherited (self) (global cE) (global M) (parameters (slot 3))))"},
        {"x.f(a, ..., b); x.f(a, b, ...);",
         "(evaluate (send (global x) (global f) (forwarding (slot 3) (slot 4)))) (evaluate (send (global x) "
         "(global f) (forwarding (slot 3) (slot 4))))"},
        {"x.binary +(y);", "(evaluate (send (global x) (op binary +) (parameters (global y))))"},
        {"- - a; #argument; [1, a]; Lib!Name;",
         "(evaluate (send (send (slot 3) (op unary -) (parameters)) (op unary -) (parameters))) (evaluate "
         "(count)) "
         "(evaluate (array-literal (parameters (int 1) (slot 3)))) (evaluate (global Name!Lib))"},
        {"a - b - c;", "(evaluate (send (send (slot 3) (op binary -) (parameters (slot 4))) (op binary -) "
                       "(parameters (global c))))"},
        {"unary #; void; true;", "(evaluate (op unary #)) (evaluate (void)) (evaluate (true))"},
    });
}

TEST_F(Tree, SymbolsAndReferences) {
    ParseOutcome outcome =
        parse("module is M end;\nclass cCounter has Counter; end;\nprogram p() do COUNTER; "
              "x; end;\nprogram q() do x; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
    // The newest reference comes first: M is known from the header, x from the programs. The
    // second use of x adds no entry.
    EXPECT_EQ(dumpChildren(outcome.parser->references), "(reference (name x)) (reference (name M))");
    // COUNTER in program p finds the field's symbol, so it adds neither a second message nor a
    // reference.
    EXPECT_EQ(dumpChildren(outcome.parser->messages), "(message (name Counter))");

    outcome = parse("module is M end;\nprogram p() do cLater; end;\nclass cLater end;");
    // cLater is used before its class is declared, yet once the parse is over it is not left among
    // the references, because the module declares it itself.
    EXPECT_EQ(dumpChildren(outcome.parser->references), "(reference (name M))");
    EXPECT_EQ(dumpChildren(outcome.parser->classes), "(class (name cLater) (parents) (fields) (methods))");
}

} // namespace
