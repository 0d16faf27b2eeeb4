// S-expression dumps of parse trees.

#include "tree_dump.h"

#include <cstdio>
#include <cstring>

using namespace qel;

namespace {

// The short name of a node kind in dumps.
const char* kindName(NodeKind kind) {
    // Each case has a name of its own, so a dump tells related kinds apart: ProgramEntry is
    // "program" while Program is "program-register", and LoopUntil and UntilLoop differ only in
    // word order. A new name has to stay distinct for the same reason.
    switch (kind) {
    case NodeKind::Module:
        return "module";
    case NodeKind::LibraryList:
        return "libraries";
    case NodeKind::LibraryEntry:
        return "library";
    case NodeKind::FileList:
        return "files";
    case NodeKind::FileEntry:
        return "file";
    case NodeKind::ReferenceList:
        return "references";
    case NodeKind::ReferenceEntry:
        return "reference";
    case NodeKind::MessageList:
        return "messages";
    case NodeKind::MessageEntry:
        return "message";
    case NodeKind::ClassList:
        return "classes";
    case NodeKind::ClassEntry:
        return "class";
    case NodeKind::ParentList:
        return "parents";
    case NodeKind::ParentEntry:
        return "parent";
    case NodeKind::FieldList:
        return "fields";
    case NodeKind::FieldEntry:
        return "field";
    case NodeKind::MethodList:
        return "methods";
    case NodeKind::MethodEntry:
        return "method";
    case NodeKind::ObjectList:
        return "objects";
    case NodeKind::ObjectEntry:
        return "object";
    case NodeKind::ProgramEntry:
        return "program";
    case NodeKind::ProgramList:
        return "programs";
    case NodeKind::VariableEntry:
        return "variable";
    case NodeKind::VariableList:
        return "variables";
    case NodeKind::SlotReference:
        return "ref";
    case NodeKind::Record:
        return "record";
    case NodeKind::RecordFieldList:
        return "properties";
    case NodeKind::RecordField:
        return "property";
    case NodeKind::Array:
        return "array";
    case NodeKind::NoneConstant:
        return "void";
    case NodeKind::FalseConstant:
        return "false";
    case NodeKind::TrueConstant:
        return "true";
    case NodeKind::CharacterConstant:
        return "char";
    case NodeKind::IntegerConstant:
        return "int";
    case NodeKind::RationalConstant:
        return "rational";
    case NodeKind::RealConstant:
        return "real";
    case NodeKind::StringConstant:
        return "string";
    case NodeKind::EmptyVector:
        return "vector";
    case NodeKind::Booleans:
        return "booleans";
    case NodeKind::Characters:
        return "characters";
    case NodeKind::Integers:
        return "integers";
    case NodeKind::Rationals:
        return "rationals";
    case NodeKind::Reals:
        return "reals";
    case NodeKind::Routine:
        return "routine";
    case NodeKind::Check:
        return "check";
    case NodeKind::ArgumentList:
        return "arguments";
    case NodeKind::OpenArgumentList:
        return "open-arguments";
    case NodeKind::LocalList:
        return "locals";
    case NodeKind::ExternalList:
        return "externals";
    case NodeKind::ExternalCall:
        return "external";
    case NodeKind::InstructionBlock:
        return "block";
    case NodeKind::SlotStore:
        return "slot-store";
    case NodeKind::ProgramStore:
        return "program-store";
    case NodeKind::Condition:
        return "if";
    case NodeKind::Branch:
        return "branch";
    case NodeKind::Evaluate:
        return "evaluate";
    case NodeKind::FieldStore:
        return "field-store";
    case NodeKind::Redo:
        return "redo";
    case NodeKind::LoopUntil:
        return "loop-until";
    case NodeKind::LoopWhile:
        return "loop-while";
    case NodeKind::UntilLoop:
        return "until-loop";
    case NodeKind::WhileLoop:
        return "while-loop";
    case NodeKind::SlotRead:
        return "slot";
    case NodeKind::Program:
        return "program-register";
    case NodeKind::Argument:
        return "argument";
    case NodeKind::Send:
        return "send";
    case NodeKind::ConformTest:
        return "is?";
    case NodeKind::Count:
        return "count";
    case NodeKind::Create:
        return "new";
    case NodeKind::ArrayLiteral:
        return "array-literal";
    case NodeKind::GlobalRead:
        return "global";
    case NodeKind::FieldRead:
        return "field-read";
    case NodeKind::InheritedCall:
        return "inherited";
    case NodeKind::Self:
        return "self";
    case NodeKind::Share:
        return "share";
    case NodeKind::GlobalStore:
        return "global-store";
    case NodeKind::SupplyTest:
        return "has?";
    case NodeKind::ProgramRun:
        return "run";
    case NodeKind::ParameterList:
        return "parameters";
    case NodeKind::ForwardingParameterList:
        return "forwarding";
    case NodeKind::Line:
        return "line";
    case NodeKind::Name:
        return "name";
    // Operator kinds are named from kOperatorNames before this function is asked. For any other
    // kind without a case, null makes appendNode print its number.
    default:
        return nullptr;
    }
}

// Kernel operator messages in operator-number order, as dumps show them.
constexpr const char* kOperatorNames[] = {
    "binary +", "binary and", "binary @", "binary &", "binary |",  "binary ^",  "binary /",  "binary =",
    "binary <", "binary <=",  "binary %", "binary >", "binary >=", "binary *",  "binary <>", "binary or",
    "binary -", "binary xor", "unary ~",  "unary #",  "unary -",   "unary not", "unary +"};

// A string constant's bytes, quoted, with NUL and control bytes as \$hh.
void appendQuoted(std::string& out, const char* bytes, uint32_t size) {
    out += '"';
    // size counts the closing NUL, which is not shown. Comparing i + 1 with size, rather than i
    // with size - 1, keeps an unsigned size of 0 from wrapping; sizes 0 and 1 both give an empty
    // pair of quotes.
    for (uint32_t i = 0; i + 1 < size; ++i) {
        // Where plain char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9;
        // as unsigned char it gives the two digits E9.
        auto c = static_cast<unsigned char>(bytes[i]);
        // Quotes and backslashes are escaped too, so a bare quote can only end the string and a
        // backslash can only start an escape. A line feed becomes \$0A and a quote \$22.
        if (c < 32 || c == '"' || c == '\\' || c >= 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\$%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// The payload of a leaf, after a blank; nothing for kinds without one.
void appendPayload(std::string& out, const ParseNode* node) {
    char number[48];
    switch (node->kind) {
    case NodeKind::Name:
    case NodeKind::SlotReference:
    case NodeKind::GlobalRead:
    case NodeKind::GlobalStore:
    case NodeKind::Share:
        out += ' ';
        // A node without a symbol shows as "?", so an incomplete tree can still be dumped.
        out += nodeSymbol(node) != nullptr ? symbolName(nodeSymbol(node)) : "?";
        return;
    case NodeKind::LibraryEntry:
    case NodeKind::FileEntry:
        out += ' ';
        out += nodeString(node) != nullptr ? nodeString(node) : "";
        return;
    case NodeKind::StringConstant:
        out += ' ';
        // For a string constant, count is the number of bytes including the NUL, not a number of
        // children; hasChildren therefore has to exclude this kind.
        appendQuoted(out, nodeString(node), node->count);
        return;
    case NodeKind::CharacterConstant:
    case NodeKind::IntegerConstant:
    case NodeKind::RationalConstant:
    case NodeKind::SlotRead:
    case NodeKind::SlotStore:
    case NodeKind::ExternalCall:
        // The payload is read as signed, so 0xFFFFFFFF prints as -1. Characters print as their
        // number as well: the letter A gives 65.
        std::snprintf(number, sizeof number, " %d", static_cast<int32_t>(node->payload));
        out += number;
        return;
    case NodeKind::RealConstant: {
        float value = 0;
        // The payload holds the bit pattern of a float, so the bits are copied and not converted:
        // 0x3F800000 prints as 1, where a numeric conversion would give 1065353216. %g keeps six
        // significant digits, so two close values can look the same in a dump.
        std::memcpy(&value, &node->payload, sizeof value);
        std::snprintf(number, sizeof number, " %g", static_cast<double>(value));
        out += number;
        return;
    }
    case NodeKind::Line:
        // Only the low 16 bits are shown as the line number, so a payload of 65537 prints as 1.
        std::snprintf(number, sizeof number, " %u", node->payload & 0xFFFF);
        out += number;
        return;
    default:
        return;
    }
}

// Whether node's children hang from its payload.
bool hasChildren(const ParseNode* node) {
    // The kinds listed here use their payload for something other than a child list, and following
    // it would treat that value as a node. The numeric constants are not listed, so they rely on
    // their count being 0. A new leaf kind with a nonzero count must be added here.
    switch (node->kind) {
    case NodeKind::StringConstant:
    case NodeKind::LibraryEntry:
    case NodeKind::FileEntry:
    case NodeKind::Line:
    case NodeKind::Name:
    case NodeKind::SlotReference:
    case NodeKind::GlobalRead:
    case NodeKind::GlobalStore:
    case NodeKind::Share:
    case NodeKind::SlotRead:
    case NodeKind::SlotStore:
    case NodeKind::ExternalCall:
        return false;
    default:
        return node->count != 0;
    }
}

// Declared ahead because appendChildren and appendNode call each other, once per level of the
// tree.
void appendNode(std::string& out, const ParseNode* node, bool withLines);

void appendChildren(std::string& out, const ParseNode* list, bool withLines, bool leadingBlank) {
    // After a kind name the first child needs a blank before it; at the start of the output it
    // does not. With leadingBlank set, two children a and b are written as " a b", otherwise as "a
    // b".
    bool first = !leadingBlank;
    for (const ParseNode* child = firstChild(list); child != nullptr; child = nextSibling(child)) {
        // Lines are skipped before the blank is written and before first changes, so a hidden Line
        // leaves no stray or doubled blank, even as the first child.
        if (child->kind == NodeKind::Line && !withLines) continue;
        if (!first) out += ' ';
        first = false;
        appendNode(out, child, withLines);
    }
}

void appendNode(std::string& out, const ParseNode* node, bool withLines) {
    auto kind = static_cast<int>(node->kind);
    out += '(';
    // Operator kinds are consecutive, and the distance from FirstOperator is the index into
    // kOperatorNames: distance 0 gives "binary +", 18 gives "unary ~". The table must stay in the
    // order of the enumeration and cover the whole range, since the index is not checked further.
    if (kind >= static_cast<int>(NodeKind::FirstOperator) &&
        kind <= static_cast<int>(NodeKind::LastOperator)) {
        out += "op ";
        out += kOperatorNames[kind - static_cast<int>(NodeKind::FirstOperator)];
    } else if (const char* name = kindName(node->kind)) {
        out += name;
    } else {
        // An unnamed kind still appears with its number, and its children are dumped as usual.
        out += "kind" + std::to_string(kind);
    }
    // The payload comes before the children and each part brings its own leading blank, so a node
    // with neither closes right after its name, as in "(self)".
    appendPayload(out, node);
    if (hasChildren(node)) appendChildren(out, node, withLines, true);
    out += ')';
}

} // namespace

namespace qel {

std::string dumpTree(const ParseNode* node, bool withLines) {
    // Null gives "()", which no real node can produce, because every node writes at least a name.
    if (node == nullptr) return "()";
    std::string out;
    // withLines filters children only, so a Line node passed as the root is shown even when it is
    // false.
    appendNode(out, node, withLines);
    return out;
}

std::string dumpChildren(const ParseNode* list, bool withLines) {
    std::string out;
    // The list node's own kind is not written, only its children. A null list and an empty one
    // both give an empty string.
    if (list != nullptr) appendChildren(out, list, withLines, false);
    return out;
}

} // namespace qel
