// Resolving the names a module uses but does not declare: global messages first, then
// the exported variables, programs, classes and objects of the loaded modules, chosen by
// their visibility level; qualified names look in one module only.

#include <cstring>
#include <string>
#include <type_traits>

#include "linker_internal.h"
#include "qel/names.h"

using namespace qel;

namespace {

// A candidate kind of step 1b: how many records share the highest level, and the last.
struct Candidates {
    int32_t count = 0;
    int32_t level = 0;
    Value value = gqVoid;
    NodeKind kind = NodeKind::ReferenceEntry;
};

// The Value a variable, program or object holds in its own module's reference table.
template <typename Record> Value ownSlotValue(const Record* record) {
    const ModuleRecord* owner = record->module;
    if (owner == nullptr || owner->references == nullptr || record->slot >= owner->slotCount) return gqVoid;
    return owner->references[record->slot];
}

template <typename Record>
Candidates countOf(int32_t (*count)(const char*, Record**), const char* name, NodeKind kind) {
    Candidates found;
    Record* last = nullptr;
    found.count = count(name, &last);
    found.kind = kind;
    if (found.count > 0 && last != nullptr) {
        found.level = last->level;
        if constexpr (std::is_same_v<Record, ClassRecord>)
            found.value = makeValue(kTagType, kernelOffset(last));
        else
            found.value = ownSlotValue(last);
    }
    return found;
}

// Step 1: an unqualified name. Answers false after a report.
bool resolvePlain(const char* name, ParseNode* entry, ParseNode* line, Value& value) {
    if (MessageRecord* message = fqGetMessage(name, nullptr)) {
        value = makeValue(kTagMessage, kernelOffset(message));
        entry->kind = NodeKind::MessageEntry;
        return true;
    }
    const Candidates kinds[] = {
        countOf<VariableRecord>(fqCountVariables, name, NodeKind::VariableEntry),
        countOf<ProgramRecord>(fqCountPrograms, name, NodeKind::ProgramEntry),
        countOf<ClassRecord>(fqCountClasses, name, NodeKind::ClassEntry),
        countOf<ObjectRecord>(fqCountObjects, name, NodeKind::ObjectEntry),
    };
    bool anyMatch = false;
    for (const Candidates& candidate : kinds) {
        if (candidate.count == 0) continue;
        anyMatch = true;
        if (candidate.count != 1) continue;
        bool highest = true;
        for (const Candidates& other : kinds)
            if (&other != &candidate && other.count > 0 && other.level >= candidate.level) highest = false;
        if (!highest) continue;
        value = candidate.value;
        entry->kind = candidate.kind;
        return true;
    }
    if (anyMatch)
        fqReportParserError(line, "%s is ambiguous", name);
    else
        fqReportParserError(line, "%s is no message, no class, no program, no object, no variable", name);
    return false;
}

// Step 2: module!name, looked up in that module alone.
bool resolveQualified(const std::string& name, const char* moduleName, SymbolRecord* symbol, ParseNode* entry,
                      ParseNode* line, Value& value) {
    ModuleRecord* owner = fqGetModule(moduleName);
    symbol->qualifier = kernelOffset(owner);
    if (owner == nullptr) {
        fqReportParserError(line, "%s is no module", moduleName);
        return false;
    }
    const char* text = name.c_str();
    if (VariableRecord* variable = fqGetVariable(text, owner, 1)) {
        value = ownSlotValue(variable);
        entry->kind = NodeKind::VariableEntry;
    } else if (ProgramRecord* program = fqGetProgram(text, owner, 1)) {
        value = ownSlotValue(program);
        entry->kind = NodeKind::ProgramEntry;
    } else if (ClassRecord* type = fqGetClass(text, owner, 1)) {
        value = makeValue(kTagType, kernelOffset(type));
        entry->kind = NodeKind::ClassEntry;
    } else if (ObjectRecord* object = fqGetObject(text, owner, 1)) {
        value = ownSlotValue(object);
        entry->kind = NodeKind::ObjectEntry;
    } else {
        fqReportParserError(line, "%s!%s is no variable, no program, no class, no object", moduleName, text);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

void fqLinkReferences(ModuleRecord* module, ParseNode* list) {
    for (ParseNode* entry = firstChild(list); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        ParseNode* line = childAt(entry, 1);
        SymbolRecord* symbol = name != nullptr ? nodeSymbol(name) : nullptr;
        if (symbol == nullptr) continue;
        Value value = gqVoid;
        bool resolved;
        if (symbol->qualifier != 0) {
            // The symbol's text is "name!module"; the qualifier word points at the module.
            const char* text = symbolName(symbol);
            const char* moduleName = kernelPointer<char>(symbol->qualifier);
            std::string plain(text, static_cast<size_t>(moduleName - text - 1));
            resolved = resolveQualified(plain, moduleName, symbol, entry, line, value);
        } else {
            resolved = resolvePlain(symbolName(symbol), entry, line, value);
        }
        if (Value* slot = slotValue(module, name)) *slot = resolved ? value : gqVoid;
    }
}

} // extern "C"
