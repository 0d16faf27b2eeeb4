// cMW_File: reading in chunks, reading up to a delimiter, and writing.
//
// A Unicode file holds 16-bit units most significant byte first; the kernel's units are in
// the host's order, so every unit is converted here, explicitly, on its way in or out.
#include "files/chunk_reading.h"
#include "files/file_stream.h"
#include "native/native_frame.h"
#include "plugin_stub.h"

using namespace merrow;

namespace {

// Hands each chunk to self's APPENDTOREADBUFFER as a STRING: a byte file's bytes as they
// are, a Unicode file's big-endian units decoded. After each send the stream is looked up
// again, so qel code that closed it ends the read with kRuntimeFailure.
class ReadBufferSink final : public ChunkSink {
  public:
    explicit ReadBufferSink(qel::Machine* machine) : machine(machine) {}

    bool isUnicode() override { return unicode = booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE); }

    void append(std::span<const uint8_t> chunk) override {
        qel::Value text{};
        if (unicode) {
            uint16_t units[kChunkBytes / 2];
            for (std::size_t index = 0; index < chunk.size() / 2; ++index)
                units[index] = static_cast<uint16_t>(chunk[2 * index] << 8 | chunk[2 * index + 1]);
            text = newStringOfUnits(machine, std::span<const uint16_t>(units, chunk.size() / 2));
        } else {
            text = newString(machine, chunk);
        }
        qel::fqSend(machine, Q_APPENDTOREADBUFFER, selfOf(machine), {text});
        selfStream(machine);
    }

  private:
    qel::Machine* machine;
    bool unicode = false; // the answer for the chunk being handed over
};

// Self's answer to ISFILEUNICODE, which must be the same as the one the buffer was sized by.
void expectUnicode(qel::Machine* machine, bool unicode) {
    if (booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE) != unicode)
        fqJump(machine, qel::kRuntimeFailure);
}

} // namespace

// READDATAAUX(count): appends up to count bytes; when the count ran out, the byte read
// beyond it is given back and LASTOPERATIONRESULT receives that repositioning's result.
MERROW_NATIVE(File_ReadDataAUX) {
    FILE* stream = selfStream(machine);
    int32_t count = integerArgument(machine, 1);
    ReadBufferSink sink(machine);
    if (readCounted(stream, count, sink) == ReadEnd::CountRanOut)
        setLastResult(machine, reposition(selfStream(machine), -1, SEEK_CUR));
    answerNone(machine);
}

// READDATAUNTILAUX(delimiter): appends the text up to the delimiter (the low 8 bits of the
// CHARACTER, compared with each byte), which is consumed.
MERROW_NATIVE(File_ReadDataUntilAUX) {
    FILE* stream = selfStream(machine);
    auto delimiter = static_cast<uint8_t>(qel::fqArgument(machine, 1, qel::kTagCharacter).payload & 0xFF);
    ReadBufferSink sink(machine);
    readUntil(stream, delimiter, sink);
    answerNone(machine);
}

// WRITEDATAAUX(text): writes the STRING's bytes, or its units big-endian; true when all were
// written and flushed. LASTOPERATIONRESULT receives written minus expected (0 when all were).
// ISFILEUNICODE is asked before sizing, filling and writing, and must answer alike each time.
MERROW_NATIVE(File_WriteDataAUX) {
    bool unicode = booleanAnswer(machine, selfOf(machine), Q_ISFILEUNICODE);
    std::string bytes;
    std::size_t expected = 0;
    if (unicode) {
        std::vector<uint16_t> units = stringUnits(machine, argumentAt(machine, 1));
        expectUnicode(machine, unicode);
        bytes = buffer<std::string>(machine, units.size() * 2);
        for (std::size_t index = 0; index < units.size(); ++index) {
            bytes[2 * index] = static_cast<char>(units[index] >> 8);
            bytes[2 * index + 1] = static_cast<char>(units[index] & 0xFF);
        }
        expected = units.size();
    } else {
        bytes = stringArgument(machine, 1);
        expectUnicode(machine, unicode);
        expected = bytes.size();
    }
    reposition(selfStream(machine), 0, SEEK_CUR); // stdio's rule between reading and writing
    expectUnicode(machine, unicode);
    FILE* stream = selfStream(machine);
    std::size_t written = std::fwrite(bytes.data(), unicode ? 2 : 1, expected, stream);
    auto difference = static_cast<int32_t>(static_cast<int64_t>(written) - static_cast<int64_t>(expected));
    setLastResult(machine, difference);
    bool flushed = std::fflush(stream) == 0;
    answerBoolean(machine, flushed && difference == 0);
}
