// A seeded run of inserts and removes (carriage returns, Shift-JIS, both buffer kinds)
// checked after every step against a model that keeps each byte's style and paragraph:
// the block buffer keeps its form and says what the model says, and the field lays out.
#include <random>

#include "layout_fixture.h"

namespace scribl_test {
namespace {

// What the model knows of one byte of the text (the NUL after it included).
struct ByteAttributes {
    int32_t style;
    int32_t paragraph;
    int32_t block; // which block holds it, for joins
    bool operator==(const ByteAttributes&) const = default;
};

class RandomEditTest : public LayoutTest {
  protected:
    // A new handle-kind buffer holding bytes.
    Value handleBufferWith(const std::vector<uint8_t>& bytes) {
        // The buffer stays in kScratch, a root, while CREATE and APPEND run. The next use of
        // kScratch replaces it, so the caller has to store the answer first.
        roots[kScratch] = make(S::Q_CDATAHANDLE);
        EXPECT_EQ(send(S::Q_CREATE, roots[kScratch],
                       {makeInteger(static_cast<int32_t>(bytes.size()) + 16), makeInteger(64)}),
                  0);
        LentBytes& lent = lend(bytes);
        EXPECT_EQ(send(S::Q_APPEND, roots[kScratch],
                       {lent.pointer(), makeInteger(static_cast<int32_t>(bytes.size()))}),
                  0);
        return roots[kScratch];
    }
    // Each buffer is read out in full before its field is overwritten, so the new one starts with
    // the same bytes. bufferData works through its own root and leaves kScratch to
    // handleBufferWith.
    void useHandleBuffers() {
        for (uint16_t id : {S::Q_TEXTBUFFER, S::Q_BLOCKBUFFER}) {
            std::vector<uint8_t> bytes = bufferData(&roots[kField], id);
            setField(roots[kField], id, handleBufferWith(bytes));
        }
    }
    void terminateBuffers() {
        for (uint16_t id : {S::Q_TEXTBUFFER, S::Q_BLOCKBUFFER}) {
            roots[kScratch] = field(roots[kField], id);
            EXPECT_EQ(send(S::Q_TERMINATE, roots[kScratch]), 0);
        }
    }

    // The block buffer read back as per-byte attributes; failures for a broken form.
    std::vector<ByteAttributes> attributesFromBlocks(int32_t length) {
        // Records are 16 bytes, big-endian: an offset at 0, a paragraph (header) or style (run) at
        // 4, and a header's run count at 12. A header is followed by its runs, and a negative
        // count ends the list.
        std::vector<uint8_t> data = bufferData(&roots[kField], S::Q_BLOCKBUFFER);
        auto get = [&](size_t at) {
            return static_cast<int32_t>(uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                        uint32_t(data[at + 2]) << 8 | data[at + 3]);
        };
        struct Record {
            int32_t offset, second, count;
            bool header;
        };
        std::vector<Record> records;
        for (size_t at = 0; at + 16 <= data.size(); at += 16) {
            int32_t count = get(at + 12);
            records.push_back({get(at), get(at + 4), count, true});
            if (count < 0) break;
            EXPECT_GE(count, 1) << "a block without runs at record " << records.size() - 1;
            // at still points at the record before the run, so the run's own 16 bytes end at at +
            // 32. The check keeps a count too large for the data from reading past its end.
            for (int32_t run = 0; run < count && at + 32 <= data.size(); ++run) {
                at += 16;
                records.push_back({get(at), get(at + 4), 0, false});
            }
        }
        // One entry more than the text, for the NUL. A byte that no run covers keeps style and
        // paragraph -9.
        std::vector<ByteAttributes> bytes(static_cast<size_t>(length) + 1, ByteAttributes{-9, -9, -9});
        if (records.empty() || records.back().count != -1) {
            ADD_FAILURE() << "no sentinel";
            return bytes;
        }
        // The NUL belongs to the last run, so an 11-byte text has its sentinel at 12.
        EXPECT_EQ(records.back().offset, length + 1) << "the sentinel";
        EXPECT_EQ(records.front().offset, 0) << "the first block";
        int32_t paragraph = -1, block = -1;
        // The loop stops before the sentinel, so a following record exists for each index. A run
        // ends where that record starts, be it a run, a header or the sentinel.
        for (size_t index = 0; index + 1 < records.size(); ++index) {
            const Record& record = records[index];
            EXPECT_LE(record.offset, records[index + 1].offset) << "record " << index;
            if (record.header) {
                paragraph = record.second;
                ++block;
                EXPECT_EQ(records[index + 1].offset, record.offset) << "a block's first run at its start";
                continue;
            }
            EXPECT_LT(record.offset, records[index + 1].offset) << "an empty run at record " << index;
            // Both bounds are clamped because the EXPECTs above don't stop the loop: a broken
            // offset must not write outside bytes.
            for (int32_t at = std::max(record.offset, 0); at < records[index + 1].offset && at <= length;
                 ++at)
                bytes[size_t(at)] = ByteAttributes{record.second, paragraph, block};
        }
        return bytes;
    }
};

// Model side of an insertion: the new bytes take the attributes of the byte at offset.
void insertInModel(std::vector<ByteAttributes>& model, int32_t offset, int32_t count) {
    // offset may equal the text's length; the entry read is then the NUL's, so appended bytes take
    // its style, paragraph and block. A carriage return gets no block of its own here.
    ByteAttributes like = model[size_t(offset)];
    model.insert(model.begin() + offset, size_t(count), like);
}

// Model side of a removal: the block holding the byte after the range, when its start was
// removed, joins the block holding the range's first byte.
void removeInModel(std::vector<ByteAttributes>& model, int32_t offset, int32_t count) {
    int32_t end = offset + count;
    if (count > 0) {
        // The range ends within the text, so model[end] exists: at the latest it is the NUL's
        // entry, which is not removed.
        int32_t joining = model[size_t(end)].block;
        int32_t start = end;
        while (start > 0 && model[size_t(start - 1)].block == joining)
            --start;
        // Start equal to offset means the block began with the range's first byte and stays
        // separate. In "ab\rcd" with a block at 3, removing 1 byte at 2 gives start 3 > 2 and
        // joins; removing 1 at 3 gives start 3 and doesn't.
        if (start > offset) {
            for (ByteAttributes& byte : model)
                if (byte.block == joining) {
                    // Style is left alone: a join changes paragraph and block. The byte at offset
                    // lies in another block, so this loop doesn't alter it while copying from it.
                    byte.paragraph = model[size_t(offset)].paragraph;
                    byte.block = model[size_t(offset)].block;
                }
        }
    }
    // Erasing comes last, since the join reads the byte at offset, which goes here.
    model.erase(model.begin() + offset, model.begin() + end);
}

// The model's view without block numbers: blocks are compared through their paragraphs
// and boundaries, which the read-back numbers in order.
std::vector<ByteAttributes> renumbered(std::vector<ByteAttributes> bytes) {
    // A join leaves a gap in the model's numbers, where the read-back counts without one: 0, 0, 2
    // becomes 0, 0, 1. INT32_MIN matches no block, so the first byte gets 0.
    int32_t last = INT32_MIN, next = -1;
    for (ByteAttributes& byte : bytes) {
        if (byte.block != last) {
            last = byte.block;
            ++next;
        }
        byte.block = next;
    }
    return bytes;
}

FieldPlan startingField(int32_t characterSet) {
    FieldPlan plan;
    plan.text = characterSet == 1 ? "ab\r\x93\xFA\x96\x7B\rcd ef" : "ab\rcd\ref gh";
    plan.characterSet = characterSet;
    plan.paragraphs = {Paragraph{}, Paragraph{}, Paragraph{}};
    plan.styles = {Style{}, Style{.size = 24}, Style{.face = 1}};
    // The third block starts after the second carriage return: the middle line is four bytes from
    // offset 3 in set 1, with its return at 7, and two bytes in set 0, with its return at 5.
    int32_t second = characterSet == 1 ? 8 : 6;
    plan.blocks = {Block{0, 0, {BlockRun{0, 0}, BlockRun{1, 1}}}, Block{3, 1, {BlockRun{3, 2}}},
                   Block{second, 2, {BlockRun{second, 0}, BlockRun{second + 2, 1}}}};
    return plan;
}

TEST_F(RandomEditTest, SeededEditsKeepTheBlocksInStepWithTheModel) {
    const char* insertions[] = {"x", "\r", "yz", "\xE6\x97\xA5\xE6\x9C\xAC", "a\rb", ""};
    for (bool handles : {false, true}) {
        for (int32_t characterSet : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (handles ? "handles" : "vectors") << ", set " << characterSet);
            FieldPlan plan = startingField(characterSet);
            setUpField(plan);
            if (handles) useHandleBuffers();
            auto length = static_cast<int32_t>(plan.text.size());
            // The model starts as the field's own blocks read back, after any change of buffer
            // kind, so the steps compare what edits do to them.
            std::vector<ByteAttributes> model = attributesFromBlocks(length);
            // Each of the four combinations has its own fixed seed, and plain remainders are used
            // instead of library distributions, so a failing step comes back on each run.
            std::mt19937 random(20261217u + uint32_t(characterSet) + (handles ? 7u : 0u));
            for (int step = 0; step < 40; ++step) {
                std::string did;
                if (random() % 2 == 0 || length == 0) {
                    const char* text = insertions[random() % std::size(insertions)];
                    // The length itself is a possible offset, which appends. Offsets ignore
                    // character bounds, so in set 1 an edit can fall between a lead and a trail
                    // byte.
                    auto offset = static_cast<int32_t>(random() % uint32_t(length + 1));
                    roots[kScratch] = string(text);
                    Value answer{};
                    ASSERT_EQ(
                        send(S::Q_INSERTTEXT, roots[kField], {roots[kScratch], makeInteger(offset)}, &answer),
                        0);
                    // The model follows the answered count, as the bytes stored may differ from
                    // the UTF-8 given: the two kanji are six bytes there and four in Shift-JIS.
                    int32_t count = qel::integerOf(answer);
                    insertInModel(model, offset, count);
                    length += count;
                    did = "insert " + std::to_string(count) + " at " + std::to_string(offset);
                } else {
                    auto offset = static_cast<int32_t>(random() % uint32_t(length + 1));
                    // At most 6 bytes go, and none past the text: with length 11 and offset 9 the
                    // count is 0 to 2; at offset 11 it is 0.
                    auto count = static_cast<int32_t>(random() % uint32_t(std::min(length - offset, 6) + 1));
                    // The message takes the count before the offset, the reverse of removeInModel.
                    ASSERT_EQ(send(S::Q_REMOVETEXT, roots[kField], {makeInteger(count), makeInteger(offset)}),
                              0);
                    removeInModel(model, offset, count);
                    length -= count;
                    did = "remove " + std::to_string(count) + " at " + std::to_string(offset);
                }
                SCOPED_TRACE(testing::Message() << "step " << step << ": " << did);
                ASSERT_EQ(answer(S::Q_GETTEXTLENGTH), length);
                std::vector<ByteAttributes> read = attributesFromBlocks(length);
                // A mismatch ends the test here, because later steps would build on a model that
                // no longer fits the field.
                ASSERT_EQ(renumbered(read), renumbered(model));
                ASSERT_EQ(format(120), 0);
                EXPECT_EQ(field(roots[kField], S::Q_STATUS).tag, qel::kTagNone);
            }
            // The handle buffers are still in the field's two fields at this point; the next
            // setUpField comes after they are terminated.
            if (handles) terminateBuffers();
        }
    }
}

} // namespace
} // namespace scribl_test
