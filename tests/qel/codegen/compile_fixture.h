// A kernel that compiles and links qel source: the model fixture's kernel with INTEGER
// operator methods answered by natives (the KERNEL module's own natives come later), the
// fixture's machine holding the chunk lock and the kernel writer side as a loader does,
// and helpers that load a source, check every block it compiled and run its code.
//
// Header-only, so the linker tests share it without compiling it twice.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../model/model_fixture.h"
#include "codegen_disassembler.h"
#include "interpreter/bytecode_verifier.h"
#include "interpreter/code_builder.h"
#include "parser_internal.h"
#include "qel/compiler.h"
#include "qel/interpreter.h"
#include "qel/parser.h"

namespace qel::testing {

// INTEGER's operators as natives of the KERNEL module.
namespace integer_natives {
inline void answer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}
inline bool operands(Machine* machine, int32_t& left, int32_t& right) {
    Value* slots = machine->frame->slots;
    if (slots[kSlotSelf].tag != kTagInteger) fqJump(machine, kRuntimeFailure);
    left = integerOf(slots[kSlotSelf]);
    if (slots[kSlotCount].payload == 0) return false;
    if (slots[kSlotFirstArgument].tag != kTagInteger) fqJump(machine, kRuntimeFailure);
    right = integerOf(slots[kSlotFirstArgument]);
    return true;
}
inline uint32_t wrap(int32_t n) {
    return static_cast<uint32_t>(n);
}
inline void poke(Machine*) {}
inline void plus(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeInteger(static_cast<int32_t>(wrap(a) + wrap(b))));
}
inline void minus(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeInteger(static_cast<int32_t>(wrap(a) - wrap(b))));
}
inline void times(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeInteger(static_cast<int32_t>(wrap(a) * wrap(b))));
}
inline void less(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeBoolean(a < b));
}
inline void equal(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeBoolean(a == b));
}
inline void negate(Machine* m) {
    int32_t a = 0, b = 0;
    operands(m, a, b);
    answer(m, makeInteger(static_cast<int32_t>(0u - wrap(a))));
}
inline constexpr NativeFunction externals[] = {poke, plus, minus, times, less, equal, negate, nullptr};
inline constexpr const char* messages[] = {"binary +", "binary -", "binary *",
                                           "binary <", "binary =", "unary -"};
inline constexpr int kCount = 6;
inline void dispatcher(uint16_t selector, Machine* machine) {
    fqDispatch(externals, kCount + 1, selector, machine);
}
} // namespace integer_natives

// What loading one source left behind.
struct LoadOutcome {
    int32_t raised = kNoRaise;       // the code raised, or kNoRaise
    std::vector<std::string> errors; // "line: text" of every error report
    std::vector<std::string> warnings;
    ModuleRecord* module = nullptr;
    ParserRecord* parser = nullptr;
};

class CompileFixture : public ModelFixture {
  protected:
    void SetUp() override {
        ModelFixture::SetUp();
        kernelModule->dispatcher = integer_natives::dispatcher;
        for (int i = 0; i < integer_natives::kCount; ++i) {
            CodeBuilder builder;
            builder.prologue(i == integer_natives::kCount - 1 ? 0 : 1, 0)
                .paired(OP_NATIVE_LONG, static_cast<uint16_t>(i + 1))
                .op(OP_RETURN);
            std::vector<uint8_t> bytes = builder.finish();
            void* code = fqCreateChunk(bytes.size());
            std::memcpy(code, bytes.data(), bytes.size());
            fqCreateMethod(basic(kTagInteger), message(integer_natives::messages[i]), -1, -1,
                           static_cast<CodeBlock*>(code));
        }
        fqInheritAll();
        setKernelWriterHolder(machine);
        setParserReportObserver(&CompileFixture::observeParser, this);
        setDebug(false);
    }

    void TearDown() override {
        setParserReportObserver(nullptr, nullptr);
        fqSetParserSettings(nullptr);
        fqSetLibraryLoader(nullptr);
        gqParser = nullptr;
        clearKernelWriterHolder();
        ModelFixture::TearDown();
    }

    // The debug flag of the kernel and of the parser's option blocks.
    void setDebug(bool debug) {
        gqKernel->debug = debug ? 1 : 0;
        settings.debug = debug;
        fqSetParserSettings(&settings);
    }
    // The visibility level given to the entities of the next sources.
    void setLevel(uint8_t level) {
        settings.level = level;
        fqSetParserSettings(&settings);
    }

    // Parses and compiles source as module name; links it unless compileOnly.
    LoadOutcome load(std::string_view source, const char* name = "M", bool compileOnly = false,
                     Machine* document = nullptr) {
        LoadOutcome outcome;
        current = &outcome;
        fqResetReportedErrors();
        AntlrBuffer buffer{reinterpret_cast<const uint8_t*>(source.data()),
                           reinterpret_cast<const uint8_t*>(source.data()),
                           reinterpret_cast<const uint8_t*>(source.data()) + source.size()};
        // A loader holds the chunk lock for its whole load; running code does not.
        fqLockChunk(machine);
        outcome.raised = raised([&] {
            outcome.module = fqCreateModule(name);
            outcome.parser = fqCreateParser();
            fqParseModule(outcome.module, outcome.parser, "test.q", &buffer);
            fqCompileModule(outcome.module, outcome.parser);
            if (!compileOnly) fqLinkModule(outcome.module, outcome.parser, document);
        });
        fqUnlockChunk(machine);
        if (outcome.raised == kNoRaise) expectVerified(outcome.parser);
        current = nullptr;
        gqParser = nullptr;
        fqResetReportedErrors();
        return outcome;
    }

    // Every compiled block of the tree passes the verifier with the module's limits.
    static void expectVerified(const ParserRecord* parser) {
        CodeLimits limits{parser->slotCount, parser->externals->count - 1u};
        forEachBlock(parser, [&](const char* owner, std::span<const uint8_t> block) {
            EXPECT_EQ(verifyCode(block, limits), "") << owner << "\n" << disassemble(block);
        });
    }

    // Calls visit(owner name, block) for every compiled program and method.
    template <typename Visit> static void forEachBlock(const ParserRecord* parser, Visit visit) {
        for (ParseNode* entry = firstChild(parser->programs); entry != nullptr; entry = nextSibling(entry))
            visitRoutine(childAt(entry, 0), childAt(entry, 2), visit);
        for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
            ParseNode* methods = childAt(entry, 4);
            for (ParseNode* method = methods != nullptr ? firstChild(methods) : nullptr; method != nullptr;
                 method = nextSibling(method))
                visitRoutine(childAt(method, 0), childAt(method, 2), visit);
        }
    }

    // The bytes of the first program's block.
    static std::vector<uint8_t> programBytes(const ParserRecord* parser, int index = 0) {
        ParseNode* routine = childAt(childAt(parser->programs, static_cast<uint32_t>(index)), 2);
        if (routine == nullptr || routine->kind != NodeKind::CompiledRoutine) return {};
        const auto* block = kernelPointer<uint8_t>(routine->payload);
        return {block, block + readU16(block)};
    }

    // Runs the program named name of module on the fixture's machine and answers slot 0.
    Value runProgram(ModuleRecord* module, const char* name, const std::vector<Value>& arguments = {}) {
        ProgramRecord* program = fqGetProgram(name, module, 0);
        EXPECT_NE(program, nullptr) << name;
        if (program == nullptr) return gqVoid;
        int32_t n = static_cast<int32_t>(arguments.size());
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
            push(*it);
        push(makeInteger(n));
        push(gqVoid);
        push(gqVoid);
        fqDecode(machine, module, nullptr, nullptr, program->code);
        Value result = pop();
        machine->stack += n + 2;
        return result;
    }

    // The value of a module's reference slot named like an object.
    static Value objectValue(ModuleRecord* module, const char* name) {
        ObjectRecord* object = fqGetObject(name, module, 0);
        return object != nullptr ? module->references[object->slot] : makeValue(-99, 0);
    }

    ParserSettings settings;

  private:
    template <typename Visit> static void visitRoutine(ParseNode* name, ParseNode* routine, Visit& visit) {
        if (routine == nullptr || routine->kind != NodeKind::CompiledRoutine) {
            ADD_FAILURE() << "a routine was not compiled";
            return;
        }
        const auto* block = kernelPointer<uint8_t>(routine->payload);
        const SymbolRecord* symbol =
            name != nullptr && name->kind != NodeKind::Line &&
                    (name->kind == NodeKind::SlotReference || name->kind == NodeKind::Name)
                ? nodeSymbol(name)
                : nullptr;
        visit(symbol != nullptr ? symbolName(symbol) : "operator",
              std::span<const uint8_t>(block, readU16(block)));
    }

    static void observeParser(void* context, bool error, const char*, int32_t line, const char* text) {
        auto* self = static_cast<CompileFixture*>(context);
        if (self->current == nullptr) return;
        (error ? self->current->errors : self->current->warnings)
            .push_back(std::to_string(line) + ": " + text);
    }

    LoadOutcome* current = nullptr;
};

} // namespace qel::testing
