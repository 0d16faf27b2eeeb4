// The linker's driver: libraries, files, references, then the module's variables,
// programs, messages and classes, inheritance, and its objects in two passes.

#include <cstring>
#include <string>
#include <unordered_set>

#include "linker_internal.h"
#include "model/class_model_internal.h"
#include "qel/errors.h"
#include "qel/memory.h"
#include "qel/names.h"
#include "qel/reports.h"

using namespace qel;

namespace {

// The default import: a module already in the kernel.
ModuleRecord* findLoadedModule(const char* name) {
    // A name that is not found is reported, yet the function still returns: linkLibraries stores
    // the null and goes on with the next library, so one link can report several.
    ModuleRecord* module = fqGetModule(name);
    if (module == nullptr) fqReportParserError(nullptr, "cannot load %s", name);
    return module;
}

// One loader serves every link until fqSetLibraryLoader replaces it; passing null there brings
// this default back.
LibraryLoader libraryLoader = findLoadedModule;

// Keeps a document's machine heap from being collected while its objects are half
// built, and gives the machine back the collection state it had, on every exit.
class CollectionPause {
  public:
    // A null machine means the module is linked into the kernel, and then both the constructor and
    // the destructor do nothing.
    explicit CollectionPause(Machine* machine) : machine(machine) {
        if (machine == nullptr) return;
        saved = machine->collectCount;
        machine->collectCount = 0;
    }
    ~CollectionPause() {
        if (machine != nullptr) machine->collectCount = saved;
    }
    // A copy would write the saved count back when it is destroyed, switching collection on again
    // while the first pause still holds.
    CollectionPause(const CollectionPause&) = delete;
    CollectionPause& operator=(const CollectionPause&) = delete;

  private:
    Machine* machine;
    int8_t saved = 0;
};

// A count of 0 still gets a chunk of one element, so an empty list never asks for zero bytes. The
// memory is only zeroed and no constructor runs, so T must be a type for which all-zero bytes are
// usable.
template <typename T> T* clearedArray(uint32_t count) {
    size_t bytes = (count != 0 ? count : 1) * sizeof(T);
    void* chunk = fqCreateChunk(bytes);
    std::memset(chunk, 0, bytes);
    return static_cast<T*>(chunk);
}

// A module linked with a machine is a document: it may declare objects only. Anything
// else would be made in the kernel and then outlive the document.
void refuseNonDocument(ModuleRecord* module, ParserRecord* parser) {
    // Libraries, files and references are not counted, because they declare nothing of the
    // module's own. One private message beside ten objects is enough for a refusal.
    if (parser->classes->count == 0 && parser->messages->count == 0 && parser->programs->count == 0 &&
        parser->variables->count == 0)
        return;
    // The error is tested at once because fqLinkModule calls this first, before it has set up any
    // table or made any record.
    fqReportParserError(nullptr, "the module %s is no document", module->name != nullptr ? module->name : "");
    fqTestKernelError();
}

void linkLibraries(ModuleRecord* module, ParserRecord* parser) {
    // The count sizes the table and the loop below writes one element per entry without a bound
    // check, so the list's count must equal its number of siblings.
    module->libraryCount = parser->libraries->count;
    module->libraries = clearedArray<ModuleRecord*>(module->libraryCount);
    uint32_t index = 0;
    for (ParseNode* entry = firstChild(parser->libraries); entry != nullptr; entry = nextSibling(entry))
        module->libraries[index++] = libraryLoader(nodeString(entry));
}

void linkFiles(ModuleRecord* module, ParserRecord* parser) {
    module->fileCount = parser->files->count;
    module->files = clearedArray<char*>(module->fileCount);
    uint32_t index = 0;
    // Table order is parse order. An entry without a path is stored as an empty name, which keeps
    // later files at their own index.
    for (ParseNode* entry = firstChild(parser->files); entry != nullptr; entry = nextSibling(entry))
        module->files[index++] = fqCreateName(nodeString(entry) != nullptr ? nodeString(entry) : "");
}

// A name whose slot lies outside the table is passed over silently: with slotCount 12, slots 0 to
// 11 are written and slot 12 is ignored.
void setSlot(ModuleRecord* module, const ParseNode* name, Value value) {
    if (Value* slot = slotValue(module, name)) *slot = value;
}

void linkVariables(ModuleRecord* module, ParserRecord* parser) {
    for (ParseNode* entry = firstChild(parser->variables); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        ParseNode* line = childAt(entry, 1);
        // The record keeps its slot number as well as being named by the slot, because
        // ownSlotValue in another module's link goes from the record back to this table. The cast
        // to 16 bits loses nothing, as fqIndexRoots reports an error above 65535 slots.
        VariableRecord* variable =
            fqCreateVariable(recordName(name), module, static_cast<int8_t>(entry->level), recordFile(line),
                             recordLine(line), static_cast<uint16_t>(symbolSlot(name)));
        setSlot(module, name, makeValue(kTagVariable, kernelOffset(variable)));
    }
}

void linkPrograms(ModuleRecord* module, ParserRecord* parser) {
    for (ParseNode* entry = firstChild(parser->programs); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        ParseNode* line = childAt(entry, 1);
        ParseNode* routine = childAt(entry, 2);
        // The payload is a code offset only for a compiled routine; for a missing or other node
        // the program is made with null code.
        CodeBlock* code = routine != nullptr && routine->kind == NodeKind::CompiledRoutine
                              ? kernelPointer<CodeBlock>(routine->payload)
                              : nullptr;
        ProgramRecord* program =
            fqCreateProgram(recordName(name), module, static_cast<int8_t>(entry->level), recordFile(line),
                            recordLine(line), static_cast<uint16_t>(symbolSlot(name)), code);
        // A program's value carries the tag kTagMachine, with the program record as its payload.
        setSlot(module, name, makeValue(kTagMachine, kernelOffset(program)));
    }
}

// A name as fqCompareName compares it: ASCII letters folded to lower case.
std::string foldedName(const char* name) {
    std::string folded(name);
    // For example 'Q' (81) becomes 81 - 65 + 97 = 113, 'q'. Bytes outside A to Z stay as they are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

void linkMessages(ModuleRecord* module, ParserRecord* parser) {
    // A module of many messages takes the names of the global messages already in the
    // kernel once: a name not among them needs no dictionary search (whose chains grow
    // long for names that differ only in their last characters). The module's own entries
    // have distinct names, so the messages made below never answer a later search here.
    constexpr uint16_t kManyMessages = 64;
    // The limit counts this module's own messages: with 63 each name is searched for directly,
    // with 64 the set is built first.
    bool screened = parser->messages->count >= kManyMessages;
    std::unordered_set<std::string> globalNames;
    if (screened)
        for (MessageRecord* record = fqGetNextMessage(nullptr); record != nullptr;
             record = fqGetNextMessage(record))
            if (record->module == nullptr) globalNames.insert(foldedName(record->name));
    for (ParseNode* entry = firstChild(parser->messages); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        // A name found in the set is still searched for, so a false hit costs only time. A false
        // miss would make a second global message, so the folding must agree with fqCompareName.
        bool maybeGlobal = !screened || globalNames.contains(foldedName(nameOf(name)));
        MessageRecord* message = maybeGlobal ? fqGetMessage(nameOf(name), nullptr) : nullptr;
        // The byte holds 255, which warnVisibility reads back as -1. A new message of level 0
        // belongs to this module, while any other level makes it global, with no module.
        if (message != nullptr)
            entry->level = static_cast<uint8_t>(-1); // imported: the global message is reused
        else
            message = fqCreateMessage(recordName(name), entry->level != 0 ? nullptr : module);
        setSlot(module, name, makeValue(kTagMessage, kernelOffset(message)));
    }
}

// Every class gets its record and slot before defineClasses starts, so a class may name a parent
// that is declared further down.
void declareClasses(ModuleRecord* module, ParserRecord* parser) {
    for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        ParseNode* line = childAt(entry, 1);
        ClassRecord* type = fqCreateClass(recordName(name), module, static_cast<int8_t>(entry->level),
                                          recordFile(line), recordLine(line));
        setSlot(module, name, makeValue(kTagType, kernelOffset(type)));
    }
}

// The message a feature name denotes, or null after "%s is no message".
MessageRecord* featureMessage(ModuleRecord* module, ParseNode* name, ParseNode* line) {
    // The slot was filled by fqLinkReferences or linkMessages, so both must have run. The tag
    // check catches names that denote something else, such as a class.
    Value* value = slotValue(module, name);
    if (value == nullptr || value->tag != kTagMessage) {
        fqReportParserError(line, "%s is no message", nameOf(name));
        return nullptr;
    }
    return kernelPointer<MessageRecord>(value->payload);
}

// A private class whose feature uses a message visible beyond the module is worth a
// warning: the message's meaning is shared with other modules.
void warnVisibility(const ClassRecord* owner, ParseNode* name, ParseNode* line) {
    if (owner->level != 0) return;
    const SymbolRecord* symbol = nodeSymbol(name);
    const ParseNode* entry = symbol != nullptr ? symbolEntity(symbol) : nullptr;
    if (entry == nullptr || entry->kind != NodeKind::MessageEntry) return;
    auto level = static_cast<int8_t>(entry->level);
    // Level 255 in the entry reads as -1 and warns of an import, level 2 warns of an export, and
    // level 0 is silent. The -1 is set by linkMessages, which therefore has to come first.
    if (level == -1)
        fqReportParserWarning(line, "%s is imported", nameOf(name));
    else if (level > 0)
        fqReportParserWarning(line, "%s is exported", nameOf(name));
}

void defineClass(ModuleRecord* module, ParseNode* entry, ClassRecord* owner) {
    ParseNode* parents = childAt(entry, 2);
    for (ParseNode* parent = parents != nullptr ? firstChild(parents) : nullptr; parent != nullptr;
         parent = nextSibling(parent)) {
        ParseNode* name = childAt(parent, 0);
        Value* value = slotValue(module, name);
        // A bad parent is reported and skipped, so the remaining parents, fields and methods are
        // still checked in the same link.
        if (value == nullptr || value->tag != kTagType)
            fqReportParserError(childAt(parent, 1), "%s is no class", nameOf(name));
        else
            fqCreateParent(owner, kernelPointer<ClassRecord>(value->payload));
    }
    ParseNode* fields = childAt(entry, 3);
    for (ParseNode* field = fields != nullptr ? firstChild(fields) : nullptr; field != nullptr;
         field = nextSibling(field)) {
        ParseNode* name = childAt(field, 0);
        ParseNode* line = childAt(field, 1);
        MessageRecord* message = featureMessage(module, name, line);
        // featureMessage has already reported the name, so the field is just left out.
        if (message == nullptr) continue;
        fqCreateField(owner, message, recordFile(line), recordLine(line));
        warnVisibility(owner, name, line);
    }
    fqLinkClassMethods(module, owner, childAt(entry, 4));
}

void defineClasses(ModuleRecord* module, ParserRecord* parser) {
    for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
        // The slot is the only link from the entry to the record that declareClasses made.
        Value* value = slotValue(module, childAt(entry, 0));
        if (value != nullptr && value->tag == kTagType)
            defineClass(module, entry, kernelPointer<ClassRecord>(value->payload));
    }
}

void linkObjects(ModuleRecord* module, ParserRecord* parser, Machine* machine) {
    // The pause must span both passes: fillRecord and fillArray keep raw pointers into heap data
    // while nested values are allocated.
    CollectionPause pause(machine);
    for (ParseNode* entry = firstChild(parser->objects); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* name = childAt(entry, 0);
        ParseNode* line = childAt(entry, 1);
        fqCreateObject(recordName(name), module, static_cast<int8_t>(entry->level), recordFile(line),
                       recordLine(line), static_cast<uint16_t>(symbolSlot(name)));
        // With allocate 1 and fill 0, a record or array gets its zeroed data but no contents,
        // constants get their value at once, and an alias stays unset until the second pass.
        fqLinkInstance(module, childAt(entry, 2), machine, slotValue(module, name), 1, 0);
    }
    // Now every object with data has its value, so two records can refer to each other: a's field
    // copies the value of b, and b's that of a. Values nested inside a field or element are
    // allocated and filled together here.
    for (ParseNode* entry = firstChild(parser->objects); entry != nullptr; entry = nextSibling(entry))
        fqLinkInstance(module, childAt(entry, 2), machine, slotValue(module, childAt(entry, 0)), 0, 1);
}

} // namespace

namespace qel {

char* recordName(const ParseNode* name) {
    return fqCreateName(nameOf(name));
}

} // namespace qel

extern "C" {

void fqSetLibraryLoader(LibraryLoader loader) {
    libraryLoader = loader != nullptr ? loader : findLoadedModule;
}

void fqLinkClassMethods(ModuleRecord* module, ClassRecord* owner, ParseNode* list) {
    OwnMessages own(owner);
    for (ParseNode* method = list != nullptr ? firstChild(list) : nullptr; method != nullptr;
         method = nextSibling(method)) {
        ParseNode* name = childAt(method, 0);
        ParseNode* line = childAt(method, 1);
        ParseNode* routine = childAt(method, 2);
        if (name == nullptr) continue;
        MessageRecord* message;
        // Operator kinds are consecutive and index kernelMessages by their distance from
        // FirstOperator, so the third operator takes element 2. The order of the kinds and of that
        // table must match; fqLinkInstance uses the same rule.
        bool isOperator = name->kind >= NodeKind::FirstOperator && name->kind <= NodeKind::LastOperator;
        if (isOperator)
            message = gqKernel->kernelMessages[static_cast<int>(name->kind) -
                                               static_cast<int>(NodeKind::FirstOperator)];
        else
            message = featureMessage(module, name, line);
        if (message == nullptr) continue;
        CodeBlock* code = routine != nullptr && routine->kind == NodeKind::CompiledRoutine
                              ? kernelPointer<CodeBlock>(routine->payload)
                              : nullptr;
        createMethod(own, owner, message, recordFile(line), recordLine(line), code);
        // Operator messages come from the kernel's table and not from a module entry, so there is
        // no visibility to warn about.
        if (!isOperator) warnVisibility(owner, name, line);
    }
}

// The parser's roots must already be numbered by fqIndexRoots, since every step below stores
// values by slot number. A null machine puts the objects in the kernel heap.
void fqLinkModule(ModuleRecord* module, ParserRecord* parser, Machine* machine) {
    if (machine != nullptr) refuseNonDocument(module, parser);
    module->slotCount = static_cast<uint16_t>(parser->slotCount);
    ParseNode* moduleName = parser->moduleNode != nullptr ? firstChild(parser->moduleNode) : nullptr;
    // Without a module name the main slot is 0, which is also the number of the first entry.
    module->mainSlot = static_cast<uint16_t>(moduleName != nullptr ? symbolSlot(moduleName) : 0);
    // Libraries come before references because the loader may bring in the very modules whose
    // names are then looked up.
    linkLibraries(module, parser);
    // Without this table slotValue answers null, and every value stored below would be lost
    // without a report.
    module->references = clearedArray<Value>(module->slotCount);
    fqReportProgress("Linking '%s'...", module->name != nullptr ? module->name : "");
    linkFiles(module, parser);

    // The module's own records do not exist yet, so they cannot be counted as candidates and make
    // a name ambiguous.
    fqLinkReferences(module, parser->references);
    fqTestKernelError();

    linkVariables(module, parser);
    linkPrograms(module, parser);
    linkMessages(module, parser);
    declareClasses(module, parser);
    defineClasses(module, parser);
    fqTestKernelError();
    // Inheritance runs only after all parents, fields and methods were linked without error.
    fqInherit();
    fqTestKernelError();

    // Objects come last because records are sized by fieldSlots and filled through fieldMap, so
    // their classes must be complete.
    linkObjects(module, parser, machine);
    fqTestKernelError();
}

} // extern "C"
