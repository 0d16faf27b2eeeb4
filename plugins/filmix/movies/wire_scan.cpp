// The wired-action scanners (see wire_scan.h).
#include "movies/wire_scan.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace filmix::movies {

namespace {

using toolbox::quicktime::AtomContainerView;
using toolbox::quicktime::AtomEntry;

// ---- The atom walk ----

class AtomWalk {
  public:
    AtomWalk(const AtomContainerView& container, WireSink& sink) : container_(container), sink_(sink) {
        const auto& atoms = container_.entries();
        children_.resize(atoms.size());
        for (std::size_t index = 1; index < atoms.size(); ++index)
            if (atoms[index].parent >= 0) children_[std::size_t(atoms[index].parent)].push_back(int(index));
    }
    void WalkFromRoot() {
        if (container_.status() == noErr && !container_.entries().empty()) WalkLevel(0);
    }

  private:
    std::span<const unsigned char> DataOf(int index) const {
        std::span<const unsigned char> data;
        const AtomEntry& atom = container_.entries()[std::size_t(index)];
        if (atom.childCount != 0 || container_.GetAtomData(QTAtom(atom.offset), data) != noErr) return {};
        return data;
    }
    QTAtomType TypeOf(int index) const { return container_.entries()[std::size_t(index)].type; }
    // A length-prefixed string, cut to the bytes the atom holds.
    std::string_view TextOf(int index) const {
        const std::span<const unsigned char> data = DataOf(index);
        if (data.empty()) return {};
        const std::size_t length = std::min<std::size_t>(data[0], data.size() - 1);
        return {reinterpret_cast<const char*>(data.data() + 1), length};
    }
    // The 32-bit big-endian number at the start of the atom's data; none under 4 bytes.
    std::optional<UInt32> NumberOf(int index) const {
        const std::span<const unsigned char> data = DataOf(index);
        if (data.size() < 4) return std::nullopt;
        return ReadBigEndian32(data.data());
    }

    // The children of parent, in order, with the level's two flags.
    void WalkLevel(int parent) {
        const std::vector<int>& level = children_[std::size_t(parent)];
        bool numberFlag = false, messageFlag = false;
        for (std::size_t position = 0; position < level.size(); ++position) {
            const int child = level[position];
            if (TypeOf(child) == kWhichAtomType) {
                const std::optional<UInt32> kind = NumberOf(child);
                if (kind == kNumberWireKind) numberFlag = true;
                if (kind == kMessageWireKind) messageFlag = true;
            } else if (TypeOf(child) == kParameterAtomType && numberFlag) {
                numberFlag = false;
                if (position + 1 >= level.size()) return; // no sibling holds the text
                const std::optional<UInt32> number = NumberOf(child);
                ++position; // the walk goes on from the text's atom
                if (number) sink_.NumberWire(std::int32_t(*number), TextOf(level[position]));
            } else if (TypeOf(child) == kParameterAtomType && messageFlag) {
                messageFlag = false;
                if (const std::string_view text = TextOf(child); !text.empty()) sink_.MessageWire(text);
            }
            WalkLevel(level[position]);
        }
    }

    const AtomContainerView& container_;
    WireSink& sink_;
    std::vector<std::vector<int>> children_; // entry index -> its children's, in order
};

// ---- The Flash scan ----

// Bytes read forward within [position, end); every read checks its size against what is
// left, so no sum of lengths can pass the end.
class FlashReader {
  public:
    FlashReader(std::span<const unsigned char> bytes, std::size_t position, std::size_t end)
        : bytes_(bytes), position_(position), end_(end) {}

    std::size_t position() const { return position_; }
    std::size_t left() const { return end_ - position_; }
    bool Skip(std::size_t count) {
        if (count > left()) return false;
        position_ += count;
        return true;
    }
    bool Byte(unsigned& value) {
        if (left() < 1) return false;
        value = bytes_[position_++];
        return true;
    }
    bool Word(std::size_t& value) {
        if (left() < 2) return false;
        value = std::size_t(bytes_[position_]) | std::size_t(bytes_[position_ + 1]) << 8;
        position_ += 2;
        return true;
    }
    bool Long(std::size_t& value) {
        if (left() < 4) return false;
        value = std::size_t(bytes_[position_]) | std::size_t(bytes_[position_ + 1]) << 8 |
                std::size_t(bytes_[position_ + 2]) << 16 | std::size_t(bytes_[position_ + 3]) << 24;
        position_ += 4;
        return true;
    }
    // A reader of the next count bytes, and this one moved past them.
    bool Part(std::size_t count, FlashReader& part) {
        if (count > left()) return false;
        part = FlashReader(bytes_, position_, position_ + count);
        position_ += count;
        return true;
    }
    // The bytes from here to the end.
    std::span<const unsigned char> Rest() const { return bytes_.subspan(position_, left()); }

  private:
    std::span<const unsigned char> bytes_;
    std::size_t position_, end_; // position_ <= end_ <= bytes_.size()
};

class FlashScan {
  public:
    explicit FlashScan(WireSink& sink) : sink_(sink) {}

    // The tags from reader's position; false when one ran past the end.
    bool Tags(FlashReader& reader) {
        for (;;) {
            std::size_t header = 0, length = 0;
            if (!reader.Word(header)) return false;
            const std::size_t code = header >> 6;
            length = header & 0x3F;
            if (length == 0x3F && !reader.Long(length)) return false;
            if (code == kEndTag) return true;
            FlashReader tag(reader);
            if (!reader.Part(length, tag)) return false;
            if (code == kDoActionTag && !Actions(tag)) return false;
            if (code == kDefineButton2Tag && !ButtonActions(tag)) return false;
        }
    }

  private:
    static constexpr std::size_t kEndTag = 0, kDoActionTag = 12, kDefineButton2Tag = 34;

    // An action list; false when an action ran past the end.
    bool Actions(FlashReader& reader) {
        for (;;) {
            unsigned code = 0;
            if (!reader.Byte(code)) return false;
            if (code == 0) return true;
            if (code < 0x80) continue;
            std::size_t length = 0;
            FlashReader data(reader);
            if (!reader.Word(length) || !reader.Part(length, data)) return false;
            if (code == kQuickTimeAction) {
                const AtomContainerView container(data.Rest());
                AtomWalk(container, sink_).WalkFromRoot();
            }
        }
    }

    // A define-button-2's condition records, within the tag.
    bool ButtonActions(const FlashReader& tag) {
        FlashReader reader(tag);
        std::size_t offset = 0;
        if (!reader.Skip(3)) return false;
        const FlashReader offsetField(reader);
        if (!reader.Word(offset)) return false;
        if (offset == 0) return true; // the button has no actions
        FlashReader record(offsetField);
        if (!record.Skip(offset)) return false;
        for (;;) {
            FlashReader next(record);
            std::size_t size = 0;
            if (!record.Word(size) || !record.Skip(2)) return false;
            if (!Actions(record)) return false;
            if (size == 0) return true;
            if (!next.Skip(size)) return false;
            record = next;
        }
    }

    WireSink& sink_;
};

// Skips the frame rectangle at reader's position: false when it runs past the end.
bool SkipFrameRectangle(FlashReader& reader) {
    unsigned first = 0;
    if (!reader.Byte(first)) return false;
    const std::size_t bits = 5 + 4 * std::size_t(first >> 3);
    return reader.Skip((bits + 7) / 8 - 1);
}

} // namespace

void WalkWireAtoms(const AtomContainerView& container, WireSink& sink) {
    AtomWalk(container, sink).WalkFromRoot();
}

OSErr ScanFlashFile(std::span<const unsigned char> data, WireSink& sink) {
    constexpr std::size_t kShortestHeader = 21;
    if (data.size() < 8 || data[0] != 'F' || data[1] != 'W' || data[2] != 'S') return paramErr;
    const std::size_t fileLength = std::size_t(data[4]) | std::size_t(data[5]) << 8 |
                                   std::size_t(data[6]) << 16 | std::size_t(data[7]) << 24;
    if (fileLength < kShortestHeader) return paramErr;
    FlashReader reader(data, 8, std::min(data.size(), fileLength));
    if (!SkipFrameRectangle(reader) || !reader.Skip(4)) return noErr;
    FlashScan(sink).Tags(reader);
    return noErr;
}

} // namespace filmix::movies
