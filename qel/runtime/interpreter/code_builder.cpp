// The byte-code assembler.

#include "interpreter/code_builder.h"

#include <stdexcept>

namespace qel {

// Reserves the two length bytes that finish() fills in, so the first instruction lands at offset
// 2, where fqDecode starts, and every position already counts from byte 0 of the block.
CodeBuilder::CodeBuilder() {
    code_ = {0, 0};
}

void CodeBuilder::put16(uint16_t value) {
    code_.push_back(static_cast<uint8_t>(value >> 8));
    code_.push_back(static_cast<uint8_t>(value));
}

CodeBuilder& CodeBuilder::op(Opcode opcode) {
    code_.push_back(opcode);
    return *this;
}

// A negative operand is stored as its two's complement byte: slot -1 becomes 0xFF, which the
// interpreter sign-extends back.
CodeBuilder& CodeBuilder::opByte(Opcode opcode, int8_t operand) {
    code_.push_back(opcode);
    code_.push_back(static_cast<uint8_t>(operand));
    return *this;
}

// Relies on the short opcode being numbered right after its long one. Operand 255 takes the short
// form; 256 takes the long one, as bytes 1 and 0.
CodeBuilder& CodeBuilder::paired(Opcode longForm, uint16_t operand) {
    if (operand <= 0xFF) {
        code_.push_back(static_cast<uint8_t>(longForm + 1));
        code_.push_back(static_cast<uint8_t>(operand));
    } else {
        code_.push_back(longForm);
        put16(operand);
    }
    return *this;
}

CodeBuilder& CodeBuilder::word(Opcode opcode, uint32_t payload) {
    code_.push_back(opcode);
    for (int shift = 24; shift >= 0; shift -= 8)
        code_.push_back(static_cast<uint8_t>(payload >> shift));
    return *this;
}

CodeBuilder& CodeBuilder::string(std::string_view text) {
    // The stored length counts the NUL, so 254 characters still fit the short form and 255 do not.
    size_t length = text.size() + 1;
    if (length <= 0xFF) {
        code_.push_back(OP_STRING);
        code_.push_back(static_cast<uint8_t>(length));
    } else {
        code_.push_back(OP_STRING_LONG);
        // A length too big for 16 bits is cut here, but the text itself then makes finish() throw.
        put16(static_cast<uint16_t>(length));
    }
    code_.insert(code_.end(), text.begin(), text.end());
    code_.push_back(0);
    return *this;
}

CodeBuilder& CodeBuilder::vector(Opcode longForm, const std::vector<uint32_t>& elements) {
    // The operand counts bytes, not elements: 63 elements (252 bytes) use the short form, 64 (256
    // bytes) the long one.
    size_t size = elements.size() * 4;
    if (size <= 0xFF) {
        code_.push_back(static_cast<uint8_t>(longForm + 1));
        code_.push_back(static_cast<uint8_t>(size));
    } else {
        code_.push_back(longForm);
        put16(static_cast<uint16_t>(size));
    }
    for (uint32_t element : elements)
        for (int shift = 24; shift >= 0; shift -= 8)
            code_.push_back(static_cast<uint8_t>(element >> shift));
    return *this;
}

CodeBuilder& CodeBuilder::bytes(const std::vector<uint8_t>& raw) {
    code_.insert(code_.end(), raw.begin(), raw.end());
    return *this;
}

CodeBuilder& CodeBuilder::prologue(int parameters, int locals) {
    code_.push_back(OP_SKIP_LONG);
    // On a fresh builder the size is 3 here, giving target 7: operand at 3 and 4, name table at 5
    // and 6, OP_ARGUMENTS at 7.
    put16(static_cast<uint16_t>(code_.size() + 2 + 2)); // past the operand and the two-byte name table
    code_.push_back(0);
    code_.push_back(0);
    opByte(OP_ARGUMENTS, static_cast<int8_t>(parameters));
    if (locals > 0) {
        // Loads void once, and each push then makes one local of it. The verifier counts these
        // pushes to learn how many local slots the routine may address.
        op(OP_NONE);
        for (int i = 0; i < locals; ++i)
            op(OP_PUSH);
    }
    return *this;
}

CodeBuilder& CodeBuilder::epilogue(int locals) {
    // OP_RETURN fails unless the stack is back at the frame's slots, so locals must match the
    // prologue's count.
    if (locals > 0) opByte(OP_DROP, static_cast<int8_t>(locals));
    return op(OP_RETURN);
}

CodeBuilder::Label CodeBuilder::newLabel() {
    // -1 marks a label not yet placed.
    labels_.push_back(-1);
    return labels_.size() - 1;
}

CodeBuilder& CodeBuilder::place(Label label) {
    labels_.at(label) = static_cast<int64_t>(code_.size());
    return *this;
}

CodeBuilder& CodeBuilder::jumpTo(Opcode longForm, Label label) {
    code_.push_back(longForm);
    // Records where the operand starts, since the target may still be unknown.
    patches_.push_back({code_.size(), label});
    put16(0);
    return *this;
}

std::vector<uint8_t> CodeBuilder::finish() {
    for (const Patch& patch : patches_) {
        int64_t target = labels_.at(patch.label);
        if (target < 0) throw std::logic_error("code builder: label used but never placed");
        code_[patch.at] = static_cast<uint8_t>(target >> 8);
        code_[patch.at + 1] = static_cast<uint8_t>(target);
    }
    // This check also covers the 16-bit targets written above, as no label lies beyond the block's
    // size.
    if (code_.size() > 0xFFFF) throw std::length_error("code builder: block longer than 65535 bytes");
    code_[0] = static_cast<uint8_t>(code_.size() >> 8);
    code_[1] = static_cast<uint8_t>(code_.size());
    return code_;
}

} // namespace qel
