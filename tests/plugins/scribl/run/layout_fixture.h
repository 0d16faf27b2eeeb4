// What the layout, drawing and hit testing tests share: a cText field whose four buffers
// the test writes byte for byte (paragraphs, styles and blocks described by small
// structs), a stage (cTextStage) whose offscreen is a world of the test's, the synthetic
// fonts, and the hex form of line records to compare the line buffer with.
#pragma once

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>
#include <toolbox/text.h>
#include <vessa/host_kinds.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../../toolbox/text/text_support.h"
#include "scribl_fixture.h"

namespace scribl_test {

using qel::makeInteger;

struct Paragraph {
    uint8_t alignment = 0x10;
    uint8_t spaceBefore = 0;
    int8_t lineSpacing = 0;
    uint8_t spaceAfter = 0;
    int16_t firstIndent = 0, leftIndent = 0, rightIndent = 0;
    struct Tab {
        uint8_t kind;
        int16_t position;
    };
    std::vector<Tab> tabs;
    Tab defaultTab{0x10, 36};
};

struct Style {
    int16_t font = 0; // no registry entry: the script's application font (a synthetic one)
    uint8_t face = 0;
    uint8_t red = 0, green = 0, blue = 0;
    int16_t size = 16;
    int16_t extraSpacing = 0;
    int16_t baselineShift = 0;
};

struct BlockRun {
    int32_t offset;
    int32_t style;                           // style index, or ~item for a picture
    int16_t width = 0, height = 0, code = 0; // pictures
};

struct Block {
    int32_t offset;
    int32_t paragraph;
    std::vector<BlockRun> runs;
};

// Big-endian bytes.
inline void put(std::vector<uint8_t>& out, int64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

inline std::vector<uint8_t> paragraphBytes(const std::vector<Paragraph>& paragraphs) {
    std::vector<uint8_t> out;
    for (const Paragraph& p : paragraphs) {
        put(out, p.alignment, 1);
        put(out, p.spaceBefore, 1);
        put(out, static_cast<uint8_t>(p.lineSpacing), 1);
        put(out, p.spaceAfter, 1);
        put(out, p.firstIndent, 2);
        put(out, p.leftIndent, 2);
        put(out, p.rightIndent, 2);
        put(out, static_cast<int16_t>(p.tabs.size()), 2);
        put(out, p.defaultTab.kind, 1);
        put(out, 0x20, 1);
        put(out, p.defaultTab.position, 2);
        for (size_t index = 0; index < 8; ++index) {
            Paragraph::Tab tab = index < p.tabs.size() ? p.tabs[index] : Paragraph::Tab{0, 0};
            put(out, tab.kind, 1);
            put(out, 0x20, 1);
            put(out, tab.position, 2);
        }
    }
    return out;
}

inline std::vector<uint8_t> styleBytes(const std::vector<Style>& styles) {
    std::vector<uint8_t> out;
    for (const Style& s : styles) {
        put(out, s.font, 2);
        put(out, s.face, 1);
        put(out, s.red, 1);
        put(out, s.green, 1);
        put(out, s.blue, 1);
        put(out, s.size, 2);
        put(out, s.extraSpacing, 2);
        put(out, s.baselineShift, 2);
        put(out, 0, 4);
    }
    return out;
}

// The block records and the sentinel for a text of textLength bytes.
inline std::vector<uint8_t> blockBytes(const std::vector<Block>& blocks, int32_t textLength) {
    std::vector<uint8_t> out;
    for (const Block& block : blocks) {
        put(out, block.offset, 4);
        put(out, block.paragraph, 4);
        put(out, 0, 4);
        put(out, static_cast<int32_t>(block.runs.size()), 4);
        for (const BlockRun& run : block.runs) {
            put(out, run.offset, 4);
            put(out, run.style, 4);
            put(out, run.width, 2);
            put(out, run.height, 2);
            put(out, run.code, 2);
            put(out, 0, 2);
        }
    }
    put(out, textLength + 1, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, -1, 4);
    return out;
}

using test::TextWorld; // a white world that is the current port while alive

// Hex of line records, as the line buffer stores them.
inline std::string header(int32_t top, int ascent, int descent, int leading, int alignment, int left,
                          int width, int runs) {
    std::vector<uint8_t> out;
    put(out, top, 4);
    put(out, ascent, 2);
    put(out, descent, 2);
    put(out, leading, 1);
    put(out, alignment, 1);
    put(out, left, 2);
    put(out, width, 2);
    put(out, runs, 2);
    return hex(out);
}
inline std::string terminator(int32_t top) {
    return header(top, 0, 0, 0, 0, 0, 0, -1);
}
inline std::string textRun(int32_t offset, int32_t style, int32_t length, int32_t extra = 0) {
    std::vector<uint8_t> out;
    put(out, offset, 4);
    put(out, style, 4);
    put(out, length, 4);
    put(out, extra, 4);
    return hex(out);
}
inline std::string tabRun(int32_t offset, int width) {
    std::vector<uint8_t> out;
    put(out, offset, 4);
    put(out, -1, 4);
    put(out, width, 2);
    put(out, 0, 1);
    put(out, 0x20, 1);
    put(out, 0, 4);
    return hex(out);
}
inline std::string pictureRun(int32_t offset, int32_t style, int width, int height, int code, int top) {
    std::vector<uint8_t> out;
    put(out, offset, 4);
    put(out, style, 4);
    put(out, width, 2);
    put(out, height, 2);
    put(out, code, 2);
    put(out, top, 2);
    return hex(out);
}
// Records joined as the buffer holds them.
inline std::string records(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

// A field's text, paragraphs, styles and blocks.
struct FieldPlan {
    std::string text; // without the NUL the buffer ends with
    std::vector<Paragraph> paragraphs{Paragraph{}};
    std::vector<Style> styles{Style{}};
    std::vector<Block> blocks; // empty: one block of style 0 over the text and its NUL
    int32_t characterSet = 0;
    bool sentinelOnly = false; // a block buffer of only the sentinel
};

// Plain text in one paragraph and one style.
inline FieldPlan plain(std::string text, Paragraph paragraph = {}) {
    FieldPlan plan;
    plan.text = std::move(text);
    plan.paragraphs = {paragraph};
    return plan;
}
inline FieldPlan japanese(std::string text) {
    FieldPlan plan = plain(std::move(text));
    plan.characterSet = 1;
    return plan;
}
inline FieldPlan noBlocks(std::string text) {
    FieldPlan plan = plain(std::move(text));
    plan.sentinelOnly = true;
    return plan;
}

class LayoutTest : public ScriblTest {
  protected:
    static constexpr int kField = 1, kStage = 2, kScratch = 3, kItems = 4;

    void SetUp() override {
        ScriblTest::SetUp();
        UseSyntheticFonts(true);
        roots[kScratch] = fetch(S::Q_OTEXTPLUGIN);
        ASSERT_EQ(send(S::Q_INITIALIZE, roots[kScratch]), 0);
        ASSERT_EQ(send(S::Q_TERMINATE, roots[kScratch]), 0); // an empty font registry
        Rect bounds{0, 0, 200, 300};
        ASSERT_EQ(QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0), noErr);
        ASSERT_EQ(run([&] { worldId = fqRegisterHandle(machine, vessa::kGraphicsWorldKind, world); }), 0);
        roots[kField] = make(S::Q_CTEXT);
        roots[kStage] = make(S::Q_CTEXTSTAGE);
        setField(roots[kStage], S::Q_OFFSCREEN, qel::makeValue(qel::kTagPointer, worldId));
        setField(roots[kField], S::Q_RUNTIME, roots[kStage]);
        setField(roots[kField], S::Q_SCALEWIDTH, makeInteger(100));
    }
    void TearDown() override {
        if (worldId != 0) run([&] { fqReleaseHandle(machine, worldId, vessa::kGraphicsWorldKind); });
        DisposeGWorld(world);
        UseSyntheticFonts(false);
        ScriblTest::TearDown();
    }

    // A new byte buffer holding bytes.
    qel::Value bufferWith(const std::vector<uint8_t>& bytes) {
        qel::Value made{};
        EXPECT_EQ(send(S::Q_CREATEBUFFER, roots[kField],
                       {makeInteger(static_cast<int32_t>(bytes.size()) + 16), makeInteger(64)}, &made),
                  0);
        roots[kScratch] = made;
        if (!bytes.empty()) {
            LentBytes& lent = lend(bytes);
            EXPECT_EQ(send(S::Q_APPEND, roots[kScratch],
                           {lent.pointer(), makeInteger(static_cast<int32_t>(bytes.size()))}),
                      0);
        }
        return roots[kScratch];
    }
    // Gives the field the plan's buffers and character set.
    void setUpField(const FieldPlan& plan) {
        std::vector<uint8_t> text(plan.text.begin(), plan.text.end());
        text.push_back(0);
        auto length = static_cast<int32_t>(plan.text.size());
        std::vector<Block> blocks = plan.blocks;
        if (blocks.empty() && !plan.sentinelOnly) blocks.push_back(Block{0, 0, {BlockRun{0, 0}}});
        setField(roots[kField], S::Q_TEXTBUFFER, bufferWith(text));
        setField(roots[kField], S::Q_PARAGRAPHBUFFER, bufferWith(paragraphBytes(plan.paragraphs)));
        setField(roots[kField], S::Q_STYLEBUFFER, bufferWith(styleBytes(plan.styles)));
        setField(roots[kField], S::Q_BLOCKBUFFER, bufferWith(blockBytes(blocks, length)));
        setField(roots[kField], S::Q_CHARACTERSET, makeInteger(plan.characterSet));
    }
    // FORMATTEXT; answers the code raised.
    int32_t format(int32_t width, int32_t pageHeight = 0) {
        return send(S::Q_FORMATTEXT, roots[kField], {makeInteger(width), makeInteger(pageHeight)});
    }
    std::string lineBuffer() { return hex(bufferData(&roots[kField], S::Q_LINEBUFFER)); }
    int32_t integerField(uint16_t id) {
        qel::Value value = field(roots[kField], id);
        EXPECT_EQ(value.tag, qel::kTagInteger);
        return qel::integerOf(value);
    }
    // An INTEGER answer of a message to the field.
    int32_t answer(uint16_t id, std::initializer_list<Value> arguments = {}) {
        Value result{};
        EXPECT_EQ(send(id, roots[kField], arguments, &result), 0);
        EXPECT_EQ(result.tag, qel::kTagInteger);
        return qel::integerOf(result);
    }

    GWorldPtr world = nullptr;
    uint32_t worldId = 0;
};

} // namespace scribl_test
