// Actions of the routine rules: argument and local slots, the routine node and the
// external method form.

#include "grammar_actions.h"
#include "parser_internal.h"

using namespace qel;

namespace {

// Unbinds the names of a list of arguments or locals: they name slots only inside the
// routine.
void unbindNames(ParseNode* list) {
    if (list == nullptr) return;
    for (ParseNode* name = firstChild(list); name != nullptr; name = nextSibling(name))
        if (SymbolRecord* symbol = nodeSymbol(name)) symbol->slot = 0;
}

// The routine node with its six children.
ParseNode* makeRoutine(RoutineParts& parts) {
    ParseNode* routine = fqCreateNode(NodeKind::Routine);
    fqAppendNode(routine, parts.line);
    fqAppendNode(routine, parts.arguments);
    fqAppendNode(routine, parts.assertions);
    fqAppendNode(routine, parts.locals);
    fqAppendNode(routine, parts.body);
    fqAppendNode(routine, parts.undo);
    return routine;
}

} // namespace

namespace qel {

ParseNode* finishRoutine(RoutineParts& parts) {
    if (skipping()) return nullptr;
    unbindNames(parts.locals);
    unbindNames(parts.arguments);
    return makeRoutine(parts);
}

// An external method: its body calls native number n of the module's dispatcher, n being
// the native's place in the external list (0 is the stub's qelPoke).
ParseNode* finishExternal(RoutineParts& parts, ParseNode* native) {
    if (skipping()) return nullptr;
    unbindNames(parts.arguments);
    ParseNode* call = fqCreateNode(NodeKind::ExternalCall);
    call->payload = gqParser->externals->count;
    fqAppendNode(gqParser->externals, native);
    parts.locals = fqCreateNode(NodeKind::LocalList);
    parts.body = fqCreateNode(NodeKind::InstructionBlock);
    fqAppendNode(parts.body, fqMakeLine(zzline));
    fqAppendNode(parts.body, call);
    parts.undo = fqCreateNode(NodeKind::InstructionBlock);
    return makeRoutine(parts);
}

// A named argument after "..." would address slots beyond the caller's frame: refused
// as a syntax error.
void bindArgument(ArgumentState* state, ParseNode* name) {
    if (state->open) {
        reportAlways("`%s` instead of `)`", zzlextext);
        return;
    }
    if (skipping() || name == nullptr) return;
    nodeSymbol(name)->slot = state->slot;
    fqAppendNode(state->list, name);
}

void openArguments(ArgumentState* state) {
    state->open = true;
    if (state->list != nullptr) state->list->kind = NodeKind::OpenArgumentList;
}

void bindLocal(ParseNode* locals, int32_t* counter, ParseNode* name) {
    if (skipping() || name == nullptr) return;
    *counter -= 1;
    nodeSymbol(name)->slot = *counter;
    fqAppendNode(locals, name);
}

} // namespace qel
