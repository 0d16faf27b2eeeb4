// A byte-code assembler for tests, benchmarks and hand-made kernel routines.
//
// It writes instructions with big-endian operands, picks the short form of paired
// opcodes when the operand fits a byte, and patches jump targets once their labels are
// placed. finish() writes the block's length in front.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "interpreter/opcodes.h"

namespace qel {

class CodeBuilder {
  public:
    using Label = size_t;

    CodeBuilder();

    // Any opcode without an operand.
    CodeBuilder& op(Opcode opcode);
    // An opcode followed by one raw byte (s8 operands: slots, counts, small integers).
    CodeBuilder& opByte(Opcode opcode, int8_t operand);
    // The pair (longForm, longForm + 1) with a u16 or u8 operand, whichever fits.
    CodeBuilder& paired(Opcode longForm, uint16_t operand);
    // OP_CHARACTER .. OP_REAL with a 4-byte payload.
    CodeBuilder& word(Opcode opcode, uint32_t payload);
    // A string constant (the text and its NUL), short or long form.
    CodeBuilder& string(std::string_view text);
    // A vector constant of the pair starting at longForm: big-endian 4-byte elements.
    CodeBuilder& vector(Opcode longForm, const std::vector<uint32_t>& elements);
    // Raw bytes (name tables, malformed code for tests).
    CodeBuilder& bytes(const std::vector<uint8_t>& raw);

    // Routine prologue: skip over an empty name table, arguments, none and local pushes.
    CodeBuilder& prologue(int parameters, int locals);
    // Routine epilogue: drop the locals and return.
    CodeBuilder& epilogue(int locals);

    Label newLabel();
    // Places label at the current position.
    CodeBuilder& place(Label label);
    // A jump, skip or do (always the long form) to label.
    CodeBuilder& jumpTo(Opcode longForm, Label label);

    // The current offset from byte 0 of the block.
    size_t position() const { return code_.size(); }
    // The finished block; every used label must have been placed.
    std::vector<uint8_t> finish();

  private:
    struct Patch {
        size_t at;
        Label label;
    };
    std::vector<uint8_t> code_;
    std::vector<int64_t> labels_;
    std::vector<Patch> patches_;
    void put16(uint16_t value);
};

} // namespace qel
