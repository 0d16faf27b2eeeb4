// The code block verifier: one linear decode of the block, then a check of every target.

#include "interpreter/bytecode_verifier.h"

#include <cstdio>
#include <vector>

#include "interpreter/opcodes.h"
#include "qel/errors.h"
#include "qel/reports.h"

namespace qel {
namespace {

std::string at(size_t offset, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, "%s at byte %zu", what, offset);
    return text;
}

// True for instructions after which control never reaches the next one.
bool endsFlow(uint8_t op) {
    return op == OP_RETURN || op == OP_JUMP || op == OP_JUMP_LONG || op == OP_RAISE || op == OP_FAIL ||
           op == OP_SKIP || op == OP_SKIP_LONG;
}

struct Decoded {
    uint8_t op;
    size_t start;   // offset of the opcode
    size_t operand; // offset of the operand
    uint32_t value; // u8/u16 operand, or s8 as unsigned, or data length
};

// The decoded instructions of a block and which offsets start one, reused from block to block.
struct VerifierScratch {
    std::vector<Decoded> code;
    std::vector<uint8_t> isStart;
};

// The calling thread's scratch, kept between calls: a compiler checks thousands of blocks
// in a row. Out of line so a caller looks the thread-local up once: in a shared library
// each look-up goes through the dynamic loader, and the compiler would otherwise repeat it
// at every use.
[[gnu::noinline]] VerifierScratch& threadScratch() {
    thread_local VerifierScratch scratch;
    return scratch;
}

// The routine's frame shape, read from its prologue: arguments, then none and the local pushes.
struct FrameShape {
    int parameters = 0;
    int locals = 0;
};

FrameShape readShape(const std::vector<Decoded>& code, const uint8_t* block) {
    FrameShape shape;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i].op != OP_ARGUMENTS) continue;
        shape.parameters = static_cast<int8_t>(block[code[i].operand]);
        if (i + 1 < code.size() && code[i + 1].op == OP_NONE)
            for (size_t j = i + 2; j < code.size() && code[j].op == OP_PUSH; ++j)
                shape.locals += 1;
        break;
    }
    return shape;
}

} // namespace

std::string verifyCode(std::span<const uint8_t> bytes, const CodeLimits& limits) {
    if (bytes.size() < 3) return "code block too short";
    const uint8_t* block = bytes.data();
    size_t length = readU16(block);
    if (length != bytes.size()) return "code block length does not match its size";

    const auto& table = opcodeTable();
    VerifierScratch& scratch = threadScratch();
    std::vector<Decoded>& code = scratch.code;
    std::vector<uint8_t>& isStart = scratch.isStart;
    code.clear();
    isStart.assign(length, 0);
    size_t pc = 2;
    while (pc < length) {
        uint8_t op = block[pc];
        if (op >= kOpcodeCount || table[op].kind == OperandKind::Invalid) return at(pc, "invalid opcode");
        Decoded d{op, pc, pc + 1, 0};
        size_t next = pc + 1;
        auto need = [&](size_t bytesNeeded) { return next + bytesNeeded <= length; };
        switch (table[op].kind) {
        case OperandKind::None:
            break;
        case OperandKind::Unsigned8:
        case OperandKind::Signed8:
            if (!need(1)) return at(pc, "truncated operand");
            d.value = block[next];
            next += 1;
            break;
        case OperandKind::Unsigned16:
            if (!need(2)) return at(pc, "truncated operand");
            d.value = readU16(block + next);
            next += 2;
            break;
        case OperandKind::Word:
            if (!need(4)) return at(pc, "truncated operand");
            next += 4;
            break;
        case OperandKind::Data8:
        case OperandKind::Data16: {
            size_t lengthBytes = table[op].kind == OperandKind::Data8 ? 1 : 2;
            if (!need(lengthBytes)) return at(pc, "truncated operand");
            d.value = lengthBytes == 1 ? block[next] : readU16(block + next);
            next += lengthBytes;
            if (!need(d.value)) return at(pc, "constant runs past the block");
            bool isString = op == OP_STRING || op == OP_STRING_LONG;
            if (isString && (d.value == 0 || block[next + d.value - 1] != 0))
                return at(pc, "string constant without its terminating NUL");
            if (!isString && d.value % 4 != 0)
                return at(pc, "vector constant not a whole number of elements");
            next += d.value;
            break;
        }
        case OperandKind::Invalid:
            break;
        }
        isStart[pc] = 1;
        code.push_back(d);
        if ((op == OP_SKIP || op == OP_SKIP_LONG)) {
            // A skip jumps over data (the name table): decoding resumes at its target.
            if (d.value < next || d.value > length) return at(pc, "skip target outside the block");
            if (d.value == length) return at(pc, "control runs off the end of the block");
            next = d.value;
        }
        pc = next;
    }
    if (code.empty() || !endsFlow(code.back().op)) return "control runs off the end of the block";

    FrameShape shape = readShape(code, block);
    if (shape.parameters < 0) return "negative parameter count";
    for (const Decoded& d : code) {
        const OpcodeInfo& info = table[d.op];
        switch (info.role) {
        case OperandRole::Target:
            if (d.value >= length || !isStart[d.value])
                return at(d.start, "jump target is not an instruction");
            break;
        case OperandRole::Reference:
            if (d.value >= limits.referenceCount) return at(d.start, "reference slot out of range");
            break;
        case OperandRole::Selector:
            if (d.value == 0 || d.value > limits.nativeCount) return at(d.start, "unknown native selector");
            break;
        case OperandRole::CallSlot: {
            int slot = static_cast<int8_t>(d.value);
            if (slot < -shape.locals || slot > 2 + shape.parameters)
                return at(d.start, "call slot out of range");
            break;
        }
        case OperandRole::Extras:
            if (static_cast<int8_t>(d.value) != -shape.parameters)
                return at(d.start, "extra arguments do not follow the declared parameters");
            break;
        default:
            break;
        }
    }
    return "";
}

void fqVerifyCode(Machine* machine, const char* owner, std::span<const uint8_t> block,
                  const CodeLimits& limits) {
    std::string fault = verifyCode(block, limits);
    if (fault.empty()) return;
    fqReportError(nullptr, 0, "invalid code in '%s': %s", owner != nullptr ? owner : "?", fault.c_str());
    fqJump(machine, kReportedErrors);
}

} // namespace qel
