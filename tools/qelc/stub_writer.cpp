// Builds the module stub header from a parsed module.

#include "stub_writer.h"

#include <cctype>
#include <map>
#include <set>

namespace qelc {
namespace {

bool isIdentifier(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

StubContents collectStub(const qel::ParserRecord* parser, const std::string& module, bool hostMain,
                         std::vector<std::string>& errors) {
    StubContents stub;
    stub.module = module;
    stub.host = hostMain;
    stub.dispatcher = hostMain ? "qelMain" : module + "Main";
    if (!isIdentifier(stub.dispatcher)) errors.push_back("'" + module + "' makes no C dispatcher name");

    std::map<std::string, int> seen;
    for (const qel::ParseNode* list : {parser->references, parser->variables, parser->programs,
                                       parser->messages, parser->classes, parser->objects}) {
        for (qel::ParseNode* entry = qel::firstChild(list); entry != nullptr;
             entry = qel::nextSibling(entry)) {
            qel::ParseNode* name = qel::firstChild(entry);
            const qel::SymbolRecord* symbol = name != nullptr ? qel::nodeSymbol(name) : nullptr;
            if (symbol == nullptr) continue;
            // A qualified reference (module!name) names another module's entity: no constant.
            if (symbol->qualifier != 0) continue;
            std::string identifier = "Q_" + upper(qel::symbolName(symbol));
            if (!isIdentifier(identifier)) continue;
            auto [place, fresh] = seen.emplace(identifier, symbol->slot);
            if (!fresh) {
                errors.push_back("two slots make the constant " + identifier);
                continue;
            }
            stub.constants.emplace_back(identifier, symbol->slot);
        }
    }

    for (qel::ParseNode* native = qel::firstChild(parser->externals); native != nullptr;
         native = qel::nextSibling(native)) {
        const char* text = qel::nodeString(native);
        std::string name = text != nullptr ? text : "";
        if (!isIdentifier(name)) errors.push_back("the native '" + name + "' is no C identifier");
        stub.natives.push_back(name);
    }
    return stub;
}

std::string stubText(const StubContents& stub, const std::string& source) {
    const std::string space = "qel_module_" + stub.module;
    std::string text;
    text += "// The module stub of " + stub.module + ", written by qelc from " + source + ": do not edit.\n";
    text += "// Q_ constants are slots of this build's compiled " + stub.module + " module only; they\n";
    text += "// live in namespace " + space + ", brought into scope unless QEL_STUB_QUALIFIED is\n";
    text += "// defined (a file that also uses another module's constants names these in full).\n";
    text += "// The one file that defines the stub includes this header without\n";
    text += "// QEL_STUB_CONSTANTS_ONLY; every other file of the module defines it first.\n";
    text += "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n#include \"qel/module.h\"\n\n";
    text += "namespace " + space + " {\n";
    // A host's natives may be compiled once and linked into several programs built from
    // modules of the same name (the program, its test harness, its benchmark), whose slots
    // differ: with QEL_STUB_SLOTS_AT_LINK its constants are read from the program's one
    // stub definition instead of being compiled in.
    if (stub.host) {
        text += "#ifdef QEL_STUB_SLOTS_AT_LINK\n";
        for (const auto& [identifier, slot] : stub.constants)
            text += "extern const uint16_t " + identifier + ";\n";
        text += "#else\n";
    }
    for (const auto& [identifier, slot] : stub.constants)
        text += "inline constexpr uint16_t " + identifier + " = " + std::to_string(slot) + ";\n";
    if (stub.host) text += "#endif\n";
    text += "} // namespace " + space + "\n";
    text += "#ifndef QEL_STUB_QUALIFIED\nusing namespace " + space + ";\n#endif\n";
    text += "\n// The natives, in selector order (0 is the stub's own qelPoke).\n";
    std::map<std::string, bool> declared;
    for (size_t i = 1; i < stub.natives.size(); ++i)
        if (declared.emplace(stub.natives[i], true).second)
            text += "void " + stub.natives[i] + "(qel::Machine* machine);\n";
    text += "\n// This module, known once the kernel has bound it.\n";
    text += "extern qel::ModuleRecord* gqModule;\n";
    text += "// Makes the current frame's module this module (code called back from outside qel).\n";
    text += "void qelPeek(qel::Machine* machine);\n";
    text += "// The natives dispatcher, through which the kernel calls them by selector.\n";
    text += "extern \"C\" __attribute__((visibility(\"default\"))) void " + stub.dispatcher +
            "(uint16_t selector, qel::Machine* machine);\n";
    const std::string count = std::to_string(stub.natives.empty() ? 0 : stub.natives.size() - 1);
    text += "\n#ifndef QEL_STUB_CONSTANTS_ONLY\n\n";
    if (stub.host) {
        text += "#ifdef QEL_STUB_SLOTS_AT_LINK\nnamespace " + space + " {\n";
        for (const auto& [identifier, slot] : stub.constants)
            text += "const uint16_t " + identifier + " = " + std::to_string(slot) + ";\n";
        text += "} // namespace " + space + "\n#endif\n\n";
    }
    text += "qel::ModuleRecord* gqModule = nullptr;\n\n";
    text += "void qelPeek(qel::Machine* machine) {\n    machine->frame->module = gqModule;\n}\n\n";
    text += "namespace {\n\n";
    text += "// Selector 0: remembers the module the kernel bound.\n";
    text += "void qelPoke(qel::Machine* machine) {\n    gqModule = machine->frame->module;\n}\n\n";
    text += "const qel::NativeFunction externals[] = {\n    qelPoke,\n";
    for (size_t i = 1; i < stub.natives.size(); ++i)
        text += "    " + stub.natives[i] + ", // " + std::to_string(i) + "\n";
    text += "    nullptr,\n};\n\n} // namespace\n\n";
    text += "// The number of natives behind the dispatcher, which bounds the selectors of code.\n";
    text += "extern \"C\" __attribute__((visibility(\"default\"))) const uint32_t " + stub.module +
            "NativeCount = " + count + ";\n\n";
    text += "// Runs native `selector`; a selector outside the table raises kRuntimeFailure.\n";
    text += "extern \"C\" __attribute__((visibility(\"default\"))) void " + stub.dispatcher +
            "(uint16_t selector, qel::Machine* machine) {\n";
    text +=
        "    fqDispatch(externals, " + std::to_string(stub.natives.size()) + ", selector, machine);\n}\n\n";
    text += "#endif // QEL_STUB_CONSTANTS_ONLY\n";
    return text;
}

std::string nativesListText(const StubContents& stub) {
    std::set<std::string> names(stub.natives.begin() + (stub.natives.empty() ? 0 : 1), stub.natives.end());
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

} // namespace qelc
