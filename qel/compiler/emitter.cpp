// The byte-code emitter: appends instructions to the kernel's code buffer, hands out
// labels, patches forward jumps and copies the finished block into kernel memory.
//
// Every limit is checked before a byte is written, so the buffer and the label table
// are never overrun even when no machine is there to raise the error on.

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "emitter_internal.h"
#include "interpreter/opcodes.h"
#include "qel/compiler.h"
#include "qel/memory.h"
#include "qel/records.h"

using namespace qel;

namespace {

constexpr uint32_t kLargestBlock = 65535;

ParseNode* currentErrorPosition = nullptr;

uint8_t* buffer() {
    return gqKernel->codeBuffer;
}

// True when count more bytes fit the block; otherwise reports "too long routine".
bool room(uint32_t count) {
    if (gqKernel->codeLength + count <= kLargestBlock) return true;
    failCompilation("too long routine");
    return false;
}

void put8(uint32_t value) {
    buffer()[gqKernel->codeLength++] = static_cast<uint8_t>(value);
}

void put16(uint32_t value) {
    put8(value >> 8);
    put8(value);
}

// What the end-of-routine walk needs of each opcode byte: the size of a fixed operand,
// or kDataOperand when the operand's own length bytes tell; opcodes past the table
// have none.
constexpr int8_t kDataOperand = -1;

const std::array<int8_t, 256>& operandSizes() {
    static const std::array<int8_t, 256> sizes = [] {
        std::array<int8_t, 256> table{};
        for (int op = 0; op < kOpcodeCount; ++op) {
            switch (opcodeTable()[op].kind) {
            case OperandKind::Unsigned8:
            case OperandKind::Signed8:
                table[op] = 1;
                break;
            case OperandKind::Unsigned16:
                table[op] = 2;
                break;
            case OperandKind::Word:
                table[op] = 4;
                break;
            case OperandKind::Data8:
            case OperandKind::Data16:
                table[op] = kDataOperand;
                break;
            default:
                break;
            }
        }
        return table;
    }();
    return sizes;
}

// The step over the operand of op at pc (the opcode byte excluded), data included.
uint32_t operandSize(const std::array<int8_t, 256>& sizes, const uint8_t* block, uint32_t pc) {
    int8_t size = sizes[block[pc]];
    if (size != kDataOperand) return static_cast<uint32_t>(size);
    return opcodeTable()[block[pc]].kind == OperandKind::Data8 ? 1u + block[pc + 1]
                                                               : 2u + readU16(block + pc + 1);
}

// Jumps whose long form carries a label number until the routine ends.
bool patchedJump(uint8_t op) {
    return op == OP_DO_LONG || op == OP_JUMP_LONG || op == OP_JUMP_TRUE_LONG || op == OP_JUMP_FALSE_LONG;
}

} // namespace

namespace qel {

void setErrorPosition(ParseNode* line) {
    currentErrorPosition = line;
}

ParseNode* errorPosition() {
    return currentErrorPosition;
}

void failCompilation(const char* format, ...) {
    char text[1024];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    fqReportParserError(currentErrorPosition, "%s", text);
    fqTestKernelError();
}

} // namespace qel

extern "C" {

void fqBeginRoutine() {
    gqKernel->codeLength = 2;
    gqKernel->labelCount = 0;
}

void fqAppendCode(uint8_t opcode) {
    if (room(1)) put8(opcode);
}

void fqAppendIndex(uint8_t opcode, int32_t n) {
    if (!room(2)) return;
    put8(opcode);
    put8(static_cast<uint32_t>(n));
}

void fqAppendOffset(uint8_t shortOpcode, uint32_t value) {
    if (value <= 255) {
        if (!room(2)) return;
        put8(shortOpcode);
        put8(value);
        return;
    }
    if (!room(3)) return;
    put8(shortOpcode - 1u);
    put16(value);
}

void fqAppendValue(uint32_t value) {
    if (!room(4)) return;
    put16(value >> 16);
    put16(value);
}

void fqAppendData(const void* bytes, uint32_t count) {
    if (count == 0 || !room(count)) return;
    std::memcpy(buffer() + gqKernel->codeLength, bytes, count);
    gqKernel->codeLength += count;
}

uint32_t fqGetLabel() {
    if (gqKernel->labelCount >= kLabelCount) {
        failCompilation("too long routine");
        return kLabelCount - 1;
    }
    gqKernel->labelTable[gqKernel->labelCount] = 0;
    return gqKernel->labelCount++;
}

void fqSetLabel(uint32_t label) {
    if (label < gqKernel->labelCount) gqKernel->labelTable[label] = gqKernel->codeLength;
}

void fqAppendLabel(uint8_t shortOpcode, uint32_t label) {
    uint32_t position = label < gqKernel->labelCount ? gqKernel->labelTable[label] : 0;
    if (position >= 1 && position <= 255) {
        if (!room(2)) return;
        put8(shortOpcode);
        put8(position);
        return;
    }
    if (!room(3)) return;
    put8(shortOpcode - 1u);
    put16(label);
}

// A label that was used but never placed has no position: that is a fault of the code
// generator, reported rather than turned into a jump to byte 0.
uint32_t fqSwapLabel(uint32_t position) {
    uint8_t* at = buffer() + position;
    uint32_t label = readU16(at);
    uint32_t target = label < gqKernel->labelCount ? gqKernel->labelTable[label] : 0;
    if (target == 0) {
        failCompilation("jump to label %u that is never placed", label);
        return 0;
    }
    at[0] = static_cast<uint8_t>(target >> 8);
    at[1] = static_cast<uint8_t>(target);
    return target;
}

CodeBlock* fqEndRoutine() {
    uint8_t* block = buffer();
    uint32_t length = gqKernel->codeLength;
    block[0] = static_cast<uint8_t>(length >> 8);
    block[1] = static_cast<uint8_t>(length);
    const std::array<int8_t, 256>& sizes = operandSizes();
    uint32_t pc = 2;
    while (pc < length) {
        uint8_t op = block[pc];
        if (op == OP_SKIP_LONG || op == OP_SKIP) {
            // The skip jumps over the name table, which is data: the walk follows it.
            uint32_t target = op == OP_SKIP ? block[pc + 1] : fqSwapLabel(pc + 1);
            if (target <= pc) return nullptr; // only when the label was never placed
            pc = target;
            continue;
        }
        if (patchedJump(op) && fqSwapLabel(pc + 1) == 0) return nullptr;
        pc += 1 + operandSize(sizes, block, pc);
    }
    auto* code = static_cast<uint8_t*>(fqCreateChunk(length));
    std::memcpy(code, block, length);
    return reinterpret_cast<CodeBlock*>(code);
}

} // extern "C"
