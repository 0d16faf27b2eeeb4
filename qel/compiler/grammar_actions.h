// What the generated parser and scanner see: the PCCTS configuration of this grammar
// (attribute type, buffer and stack sizes, the overflow check) and the helpers that the
// grammar's actions call to build nodes and symbols.
//
// The generated files are compiled as C++ so that a raise (a C++ exception) from kernel
// memory can pass through them, and so that the actions may hold RAII scopes whose
// destructors run on every exit of a rule, the syntax-error exit included.
#pragma once

#include <cstdint>

#include "qel/parser.h"

typedef qel::ParseNode* Attrib;

// Token text buffers hold 32,768 bytes; the attribute stack 1,000 entries.
#define ZZLEXBUFSIZE 32768
#define ZZA_STACKSIZE 1000
// The syntax-error hook is ours (syntax_errors.cpp).
#define USER_ZZSYN
#define zzcr_attr(attr, token, text) (*(attr) = qel::tokenAttribute((token), (text)))

// The support file's own resynchronisation keeps its "consumed" flag in a function-local
// static that no parse can reset; ours (syntax_errors.cpp) is the same algorithm with the
// flag reset at the start of every parse, so one parse cannot change the next one's
// recovery.
#ifdef QEL_PCCTS_SUPPORT
#define zzresynch pcctsStaticResynch
#endif

#include "antlr.h"
#include "dlgdef.h"

// Too deep a nesting ends the parse with a counted error instead of ending the process.
#undef zzOvfChk
#define zzOvfChk                                                                                             \
    if (zzasp <= 0) qel::attributeStackOverflow();

// A rule's result entry is the one below the stack position; at the bottom of the stack
// there is none, which is an overflow too (and no address outside the stack is formed).
#undef zzRULE
#define zzRULE                                                                                               \
    Attrib* zzaRetPtr = zzasp > 0 ? &(zzaStack[zzasp - 1]) : (qel::attributeStackOverflow(), nullptr);       \
    int zzBadTok = 0;                                                                                        \
    char* zzBadText = (char*)"";                                                                             \
    int zzErrk = 1, zzpf = 0;                                                                                \
    SetWordType* zzMissSet = NULL;                                                                           \
    int zzMissTok = 0;                                                                                       \
    char* zzMissText = (char*)""

namespace qel {

// ---- lexer actions (lexer_support.cpp)
void countLine();
void startString();
void keepStringByte(int byte);
void keepStringRun();
void continueString();
void endString();
int escapedByte();
// The attribute of a matched token: a name or constant node, or null.
ParseNode* tokenAttribute(int token, const char* text);

// ---- parser state (syntax_errors.cpp)
[[noreturn]] void attributeStackOverflow();

// Restores the option-skip counter on every exit of an option rule.
class OptionScope {
  public:
    OptionScope();
    ~OptionScope();
    OptionScope(const OptionScope&) = delete;
    OptionScope& operator=(const OptionScope&) = delete;

  private:
    uint8_t entryCount;
};

// Marks the rule it is made in as an optional part that never checks the token after it:
// when the follow test of that rule's own block fails, the rule returns without a report
// and without resynchronising (failures of the rules it calls and of its token matches are
// errors as usual). Made first in the rule's init action, where the attribute stack
// position is the rule's own; the generated fail exit restores that position before it
// calls the syntax-error hook, which is how the hook knows the failing rule.
class OptionalPart {
  public:
    OptionalPart();
    ~OptionalPart();
    OptionalPart(const OptionalPart&) = delete;
    OptionalPart& operator=(const OptionalPart&) = delete;

  private:
    int stackLevel;
    const OptionalPart* enclosing;
    friend bool failureIsOptionalPart();
};
// Whether a no-viable-alternative failure at the current stack position is the follow test
// of the innermost OptionalPart's rule.
bool failureIsOptionalPart();

// True inside an option block that is left out: every action then builds nothing.
// Inline, since nearly every action asks.
inline bool skipping() {
    return gqParser != nullptr && gqParser->skipCount != 0;
}

// ---- declarations and references (symbols.cpp)
ParseNode* copyNode(const ParseNode* node);
void referName(ParseNode* name);
ParseNode* qualifyName(ParseNode* module, ParseNode* name);
ParseNode* resolveName(ParseNode* name);

// ---- modules, classes and instances (declaration_actions.cpp)
ParseNode* makeModuleNode(ParseNode* name);
void importName(ParseNode* name);
void reportMissingSource(ParseNode* name);
void completeEntity(ParseNode* entry, NodeKind kind, ParseNode* child);
void completeClass(ParseNode* entry, ParseNode* parents, ParseNode* fields, ParseNode* methods);
void appendParent(ParseNode* parents, ParseNode* name);
void appendFeature(ParseNode* list, NodeKind kind, ParseNode* message, ParseNode* line, ParseNode* routine);
void appendProperty(ParseNode* properties, ParseNode* name, ParseNode* line, ParseNode* instance);

// The pieces of an instance that may become a record.
struct RecordParts {
    ParseNode* name = nullptr;
    ParseNode* line = nullptr;
    ParseNode* parents = nullptr;
    ParseNode* fields = nullptr;
    ParseNode* methods = nullptr;
    ParseNode* properties = nullptr;
};
ParseNode* startRecord(RecordParts& parts, ParseNode* name);
ParseNode* finishRecord(RecordParts& parts);

// ---- routines (routine_actions.cpp)
struct RoutineParts {
    ParseNode* line = nullptr;
    ParseNode* arguments = nullptr;
    ParseNode* assertions = nullptr;
    ParseNode* locals = nullptr;
    ParseNode* body = nullptr;
    ParseNode* undo = nullptr;
};
struct ArgumentState {
    ParseNode* list = nullptr; // the argument list, null while skipping
    int32_t slot = 3;          // call slot of the next argument
    bool open = false;         // "..." was seen
};
ParseNode* finishRoutine(RoutineParts& parts);
ParseNode* finishExternal(RoutineParts& parts, ParseNode* native);
void bindArgument(ArgumentState* state, ParseNode* name);
void openArguments(ArgumentState* state);
void bindLocal(ParseNode* locals, int32_t* counter, ParseNode* name);

// ---- instructions and expressions (code_actions.cpp)
void appendCheck(ParseNode* list, ParseNode* condition);
void appendAssignment(ParseNode* list, ParseNode* target, ParseNode* value);
void appendEvaluation(ParseNode* list, ParseNode* value);
void appendBranch(ParseNode* condition, ParseNode* line, ParseNode* test, ParseNode* block);
void appendRedo(ParseNode* list);
void appendShare(ParseNode* list, ParseNode* name);
void finishTestAfter(ParseNode* loop, NodeKind kind, ParseNode* body, ParseNode* step, ParseNode* condition);
void startTestBefore(ParseNode* loop, NodeKind kind, ParseNode* condition);
ParseNode* makeArgument(ParseNode* index);
ParseNode* makeBinarySend(ParseNode* receiver, ParseNode* message, ParseNode* operand);
ParseNode* makeUnarySend(ParseNode* message, ParseNode* receiver);
ParseNode* makeSend(ParseNode* receiver, ParseNode* message, ParseNode* parameters);
ParseNode* makeInheritedCall(ParseNode* receiver, ParseNode* type, ParseNode* message, ParseNode* parameters);
ParseNode* makePair(NodeKind kind, ParseNode* first, ParseNode* second);
ParseNode* makeUnary(NodeKind kind, ParseNode* child);
ParseNode* makeSlotRead(int32_t slot);
ParseNode* makeOperator(int number);
void forwardArguments(ParseNode* list);

} // namespace qel
