// The code-block listing used by qeldis and by tests that show generated code.

#include "codegen_disassembler.h"

#include <cstdio>
#include <cstring>

#include "interpreter/opcodes.h"

namespace qel {
namespace {

// The listing is built by walking the block from offset 2 up to the length stored in its first two
// bytes. The opcode table gives each instruction's name and operand kind, and the kind decides how
// many bytes are read and how they are printed. String constants go through appendQuoted, and
// bytes that a skip jumps over go through appendData, because they are not instructions. Decoding
// stops at an invalid opcode or a cut operand, keeping the lines made so far.
void appendFormat(std::string& out, const char* format, auto... values) {
    char text[256];
    // Each call adds at most 255 characters; snprintf cuts longer text, such as a very long name.
    std::snprintf(text, sizeof text, format, values...);
    out += text;
}

// A STRING constant's text, quoted, with unprintable bytes escaped; the NUL left out.
void appendQuoted(std::string& out, const uint8_t* bytes, uint32_t size) {
    out += '"';
    // Stopping one byte early leaves out the NUL, and writing the test as i + 1 keeps a size of 0
    // from wrapping around.
    for (uint32_t i = 0; i + 1 < size; ++i) {
        uint8_t byte = bytes[i];
        if (byte == '"' || byte == '\\')
            appendFormat(out, "\\%c", byte);
        else if (byte >= 32 && byte < 127)
            out += static_cast<char>(byte);
        else
            appendFormat(out, "\\x%02X", byte);
    }
    out += '"';
}

// The name table between the skip and its target: counts and names, or raw bytes.
void appendData(std::string& out, const uint8_t* bytes, uint32_t size) {
    out += "data";
    // A printable byte starts a name that runs to its NUL; other bytes are shown as numbers. The
    // bytes 2, 'a', 'b', 0 give "data 2 ab".
    for (uint32_t i = 0; i < size;) {
        if (bytes[i] >= 32 && bytes[i] < 127) {
            uint32_t end = i;
            // A name without a NUL ends at size, and the precision below keeps the print from
            // reading past it.
            while (end < size && bytes[end] != 0)
                end += 1;
            appendFormat(out, " %.*s", static_cast<int>(end - i), reinterpret_cast<const char*>(bytes + i));
            i = end + 1;
        } else {
            appendFormat(out, " %u", bytes[i]);
            i += 1;
        }
    }
}

} // namespace

std::string disassemble(std::span<const uint8_t> block) {
    std::string out;
    if (block.size() < 2) return "too short a block\n";
    uint32_t length = readU16(block.data());
    appendFormat(out, "length %u\n", length);
    // Later reads are checked against length alone, so it must not exceed the block.
    if (length > block.size()) {
        out += "length beyond the block\n";
        return out;
    }
    const uint8_t* code = block.data();
    const auto& table = opcodeTable();
    uint32_t pc = 2;
    while (pc < length) {
        uint8_t op = code[pc];
        if (op >= kOpcodeCount || table[op].kind == OperandKind::Invalid) {
            appendFormat(out, "%5u  invalid opcode %u\n", pc, op);
            return out;
        }
        const OpcodeInfo& info = table[op];
        appendFormat(out, "%5u  %s", pc, info.name);
        uint32_t next = pc + 1;
        // It captures next by reference, so a second call, made after the length bytes are passed,
        // measures from the data itself.
        auto fits = [&](uint32_t bytes) { return next + bytes <= length; };
        bool truncated = false;
        switch (info.kind) {
        case OperandKind::Unsigned8:
            // The break leaves only the switch; the flag then ends the listing after it.
            if ((truncated = !fits(1))) break;
            appendFormat(out, " %u", code[next]);
            next += 1;
            break;
        case OperandKind::Signed8:
            if ((truncated = !fits(1))) break;
            appendFormat(out, " %d", static_cast<int8_t>(code[next]));
            next += 1;
            break;
        case OperandKind::Unsigned16:
            if ((truncated = !fits(2))) break;
            appendFormat(out, " %u", readU16(code + next));
            next += 2;
            break;
        case OperandKind::Word:
            if ((truncated = !fits(4))) break;
            if (op == OP_INTEGER)
                appendFormat(out, " %d", static_cast<int32_t>(readU32(code + next)));
            else
                appendFormat(out, " 0x%08X", readU32(code + next));
            next += 4;
            break;
        case OperandKind::Data8:
        case OperandKind::Data16: {
            uint32_t lengthBytes = info.kind == OperandKind::Data8 ? 1 : 2;
            if ((truncated = !fits(lengthBytes))) break;
            uint32_t size = lengthBytes == 1 ? code[next] : readU16(code + next);
            next += lengthBytes;
            if ((truncated = !fits(size))) break;
            appendFormat(out, " %u ", size);
            if (op == OP_STRING || op == OP_STRING_LONG) {
                appendQuoted(out, code + next, size);
            } else {
                out += '{';
                // Elements are printed as signed 4-byte integers whatever the vector's kind, and a
                // tail shorter than 4 bytes is not shown.
                for (uint32_t i = 0; i + 4 <= size; i += 4)
                    appendFormat(out, "%s%d", i == 0 ? "" : ", ",
                                 static_cast<int32_t>(readU32(code + next + i)));
                out += '}';
            }
            next += size;
            break;
        }
        default:
            break;
        }
        if (truncated) {
            out += " (operand cut short)\n";
            return out;
        }
        out += '\n';
        if (op == OP_SKIP || op == OP_SKIP_LONG) {
            // The target is an offset from the block's start. An OP_SKIP at 2 with operand 9 has
            // next at 4, so bytes 4 to 8 are listed as data and decoding resumes at 9.
            uint32_t target = op == OP_SKIP ? code[pc + 1] : readU16(code + pc + 1);
            // A target that is not ahead, or lies past the length, is ignored, so pc always grows
            // and the loop ends.
            if (target > next && target <= length) {
                appendFormat(out, "%5u  ", next);
                appendData(out, code + next, target - next);
                out += '\n';
                next = target;
            }
        }
        pc = next;
    }
    return out;
}

} // namespace qel
