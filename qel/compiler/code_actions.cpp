// Actions of the instruction and expression rules: statements with their line nodes,
// stores made from reads, loops, sends and the other expression nodes.

#include "grammar_actions.h"
#include "parser_internal.h"

using namespace qel;

namespace {

// A node of kind whose children are the non-null nodes given, in order.
ParseNode* makeNode(NodeKind kind, std::initializer_list<ParseNode*> children) {
    ParseNode* node = fqCreateNode(kind);
    for (ParseNode* child : children)
        fqAppendNode(node, child);
    return node;
}

// A parameter list holding one argument.
ParseNode* singleParameter(ParseNode* argument) {
    return makeNode(NodeKind::ParameterList, {argument});
}

} // namespace

namespace qel {

// The generated code jumps over OP_FAIL when the condition is true. The line node goes first so
// that, with debug on, OP_LINE runs before the condition.
void appendCheck(ParseNode* list, ParseNode* condition) {
    if (skipping()) return;
    fqAppendNode(list, fqMakeLine(zzline));
    fqAppendNode(list, makeNode(NodeKind::Check, {condition}));
}

// Evaluate leaves its value in the accumulator, where a store node appended right after it finds
// it.
void appendEvaluation(ParseNode* list, ParseNode* value) {
    if (skipping()) return;
    fqAppendNode(list, fqMakeLine(zzline));
    fqAppendNode(list, makeNode(NodeKind::Evaluate, {value}));
}

// target := value: the value is evaluated first and the read turned into its store; a
// target that cannot be stored into is reported and adds nothing.
void appendAssignment(ParseNode* list, ParseNode* target, ParseNode* value) {
    if (skipping() || target == nullptr) return;
    // The read node itself becomes the store, so its payload or symbol carries over. For slot 2
    // and the value 5 the list gets a line, Evaluate(5) and SlotStore(2), and the last emits
    // OP_SAVE_SLOT 2.
    switch (target->kind) {
    case NodeKind::SlotRead:
        target->kind = NodeKind::SlotStore;
        break;
    case NodeKind::Program:
        target->kind = NodeKind::ProgramStore;
        break;
    case NodeKind::GlobalRead:
        target->kind = NodeKind::GlobalStore;
        break;
    case NodeKind::FieldRead:
        target->kind = NodeKind::FieldStore;
        // A field read already has the object and the field as children 0 and 1. The value becomes
        // child 2, which emitFieldStore compiles first, so no separate Evaluate is added.
        fqAppendNode(target, value);
        fqAppendNode(list, fqMakeLine(zzline));
        fqAppendNode(list, target);
        return;
    default:
        fqReportParserError(nullptr, "`:=` instead of `;`");
        return;
    }
    appendEvaluation(list, value);
    fqAppendNode(list, target);
}

// The caller passes the line node because zzline has moved past the test once the block is parsed.
void appendBranch(ParseNode* condition, ParseNode* line, ParseNode* test, ParseNode* block) {
    if (skipping()) return;
    fqAppendNode(condition, line);
    fqAppendNode(condition, makeNode(NodeKind::Branch, {test, block}));
}

// Accepted here in any list; code generation refuses a `redo` outside an undo part.
void appendRedo(ParseNode* list) {
    if (skipping()) return;
    fqAppendNode(list, fqMakeLine(zzline));
    fqAppendNode(list, fqCreateNode(NodeKind::Redo));
}

void appendShare(ParseNode* list, ParseNode* name) {
    if (skipping() || name == nullptr) return;
    ParseNode* resolved = resolveName(name);
    if (resolved->kind != NodeKind::GlobalRead) {
        fqReportParserError(nullptr, "local instead of global");
        return;
    }
    // Changing the kind in place keeps the symbol, whose slot becomes the operand of OP_SHARE.
    resolved->kind = NodeKind::Share;
    fqAppendNode(list, fqMakeLine(zzline));
    fqAppendNode(list, resolved);
}

// The loop node exists before its kind is known, so the kind is set here. The line is taken after
// the body and step, which makes it the condition's line and not the loop's first.
void finishTestAfter(ParseNode* loop, NodeKind kind, ParseNode* body, ParseNode* step, ParseNode* condition) {
    if (skipping() || loop == nullptr) return;
    loop->kind = kind;
    fqAppendNode(loop, body);
    fqAppendNode(loop, step);
    fqAppendNode(loop, fqMakeLine(zzline));
    fqAppendNode(loop, condition);
}

// Here the line and condition come first, so the caller must append the body after this call, not
// before.
void startTestBefore(ParseNode* loop, NodeKind kind, ParseNode* condition) {
    if (skipping() || loop == nullptr) return;
    loop->kind = kind;
    fqAppendNode(loop, fqMakeLine(zzline));
    fqAppendNode(loop, condition);
}

ParseNode* makeArgument(ParseNode* index) {
    return makeNode(NodeKind::Argument, {index});
}

// The operand is wrapped in a list because emitSend expects the receiver, message and parameters
// as children 0, 1 and 2.
ParseNode* makeBinarySend(ParseNode* receiver, ParseNode* message, ParseNode* operand) {
    return makeNode(NodeKind::Send, {receiver, message, singleParameter(operand)});
}

// The empty list keeps child 2 in place and gives a count of 0, so the send drops just the count
// and the receiver.
ParseNode* makeUnarySend(ParseNode* message, ParseNode* receiver) {
    return makeNode(NodeKind::Send, {receiver, message, fqCreateNode(NodeKind::ParameterList)});
}

ParseNode* makeSend(ParseNode* receiver, ParseNode* message, ParseNode* parameters) {
    return makeNode(NodeKind::Send, {receiver, message, parameters});
}

// The type takes place 1, which moves the message to 2 and the parameters to 3, as
// emitInheritedCall reads them.
ParseNode* makeInheritedCall(ParseNode* receiver, ParseNode* type, ParseNode* message,
                             ParseNode* parameters) {
    return makeNode(NodeKind::InheritedCall, {receiver, type, message, parameters});
}

// Order matters: for field reads and the two tests, the first child is pushed and the second stays
// in the accumulator.
ParseNode* makePair(NodeKind kind, ParseNode* first, ParseNode* second) {
    return makeNode(kind, {first, second});
}

ParseNode* makeUnary(NodeKind kind, ParseNode* child) {
    return makeNode(kind, {child});
}

ParseNode* makeSlotRead(int32_t slot) {
    ParseNode* node = fqCreateNode(NodeKind::SlotRead);
    // The cast keeps the bits of a negative slot, and code generation casts them back: -1 is
    // stored as 0xFFFFFFFF and emitted as -1.
    if (node != nullptr) node->payload = static_cast<uint32_t>(slot);
    return node;
}

// Number counts from FirstOperator and must not pass LastOperator. The opcode is the node kind
// minus 16, so operator kinds and opcodes must keep the same order.
ParseNode* makeOperator(int number) {
    return fqCreateNode(static_cast<NodeKind>(static_cast<int>(NodeKind::FirstOperator) + number));
}

// The new kind makes code generation push the extra arguments too and count them at run time. With
// 3 listed and 1 declared, emitCount gives OP_COUNT_PLUS the operand 2.
void forwardArguments(ParseNode* list) {
    if (list != nullptr && !skipping()) list->kind = NodeKind::ForwardingParameterList;
}

} // namespace qel
