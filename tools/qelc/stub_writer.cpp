// Builds the module stub header from a parsed module.

#include "stub_writer.h"

#include <cctype>
#include <map>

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
    std::string text;
    text += "// The module stub of " + stub.module + ", written by qelc from " + source + ": do not edit.\n";
    text += "// Q_ constants are slots of this build's compiled " + stub.module + " module only.\n";
    text += "// The file that implements the natives defines the stub itself by including this\n";
    text += "// header without QEL_STUB_CONSTANTS_ONLY; other files may include it with it defined.\n";
    text += "#pragma once\n\n#include <cstddef>\n#include <cstdint>\n\n#include \"qel/module.h\"\n\n";
    for (const auto& [identifier, slot] : stub.constants)
        text += "inline constexpr uint16_t " + identifier + " = " + std::to_string(slot) + ";\n";
    text += "\n// The natives, in selector order (0 is the stub's own qelPoke).\n";
    std::map<std::string, bool> declared;
    for (size_t i = 1; i < stub.natives.size(); ++i)
        if (declared.emplace(stub.natives[i], true).second)
            text += "void " + stub.natives[i] + "(qel::Machine* machine);\n";
    const std::string count = std::to_string(stub.natives.empty() ? 0 : stub.natives.size() - 1);
    text += "\n#ifndef QEL_STUB_CONSTANTS_ONLY\n\nnamespace {\n\n";
    text += "// This file's module, known once the kernel has bound it.\n";
    text += "[[maybe_unused]] qel::ModuleRecord* gqModule = nullptr;\n\n";
    text += "// Selector 0: remembers the module the kernel bound.\n";
    text += "void qelPoke(qel::Machine* machine) {\n    gqModule = machine->frame->module;\n}\n\n";
    text += "// Makes the current frame's module this file's module (host callbacks).\n";
    text += "[[maybe_unused]] void qelPeek(qel::Machine* machine) {\n"
            "    machine->frame->module = gqModule;\n}\n\n";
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

} // namespace qelc
