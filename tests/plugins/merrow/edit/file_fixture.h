// A cMW_File on a file the test writes into a scratch folder.
#pragma once

#include <string>

#include "merrow_test.h"
#include "scratch_folder.h"

namespace merrow_test {

class FileTest : public MerrowTest {
  protected:
    // A new cMW_File in roots[0] with the given encoding flags, opened on a new file of
    // bytes in mode.
    void openOn(const std::string& bytes, const char* mode = "rb", bool unicode = false,
                bool macintosh = false) {
        path = folder.write("file.bin", bytes);
        roots[0] = make(M::Q_CMW_FILE);
        openRoot(path, mode, unicode, macintosh);
    }
    // Opens the file object in roots[0] on file, with the given encoding flags.
    void openRoot(const std::string& file, const char* mode, bool unicode = false, bool macintosh = false) {
        setFieldOf(roots[0], M::Q_UNICODE, boolean(unicode));
        setFieldOf(roots[0], M::Q_MACINTOSH, boolean(macintosh));
        ASSERT_EQ(send(roots[0], M::Q_OPENAUX, {text(file), text(mode)}).code, 0);
        ASSERT_EQ(fieldOf(roots[0], M::Q_FILEPOINTER).tag, qel::kTagPointer) << file << " did not open";
    }
    // The chunks the reads appended, and a fresh start for the next read.
    std::vector<std::string> takeChunks() {
        std::vector<std::string> chunks = textsOf(fieldOf(roots[0], M::Q_READBUFFER));
        setFieldOf(roots[0], M::Q_READBUFFER, none());
        return chunks;
    }
    // The position GETFPPAUX answers (-1 for NONE).
    int64_t position() {
        Value answer = this->answer(roots[0], M::Q_GETFPPAUX);
        return answer.tag == qel::kTagInteger ? qel::integerOf(answer) : -1;
    }
    void setPosition(int32_t offset) { ASSERT_EQ(send(roots[0], M::Q_SETFPPAUX, {integer(offset)}).code, 0); }
    Value lastResult() { return fieldOf(roots[0], M::Q_LASTOPERATIONRESULT); }
    void setLastResult(int32_t status) { setFieldOf(roots[0], M::Q_LASTOPERATIONRESULT, integer(status)); }
    void close() { EXPECT_EQ(send(roots[0], M::Q_CLOSEAUX).code, 0); }

    harness::ScratchFolder folder;
    std::string path;
};

// count bytes of a pattern that never repeats within 256 bytes.
inline std::string countingBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t index = 0; index < count; ++index)
        bytes[index] = static_cast<char>('A' + index % 26);
    return bytes;
}

} // namespace merrow_test
