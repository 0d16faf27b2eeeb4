// Wired-action fixtures: atom containers of sprite actions, built with the toolbox's atom
// calls, and Flash files holding do-action and define-button-2 tags, built byte by byte.
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/memory.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wire_fixtures {

using Bytes = std::vector<unsigned char>;

inline Bytes BigEndian32(std::uint32_t value) {
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}
// A length-prefixed string.
inline Bytes Pascal(const std::string& text) {
    Bytes bytes{static_cast<unsigned char>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// An atom container under construction: atoms are added under a parent (0: the root) and
// answer their own offset, valid until the next change (so children are added in order,
// depth first, each parent found again by path).
class Container {
  public:
    Container() { QTNewAtomContainer(&handle_); }
    ~Container() { QTDisposeAtomContainer(handle_); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // A leaf with data under the atom at path (indexes among all children, from 1).
    void Leaf(const std::vector<int>& path, const char* type, const Bytes& data) {
        QTInsertChild(handle_, AtomAt(path), MakeFourCharCode(type), 0, 0, SInt32(data.size()), data.data(),
                      nullptr);
    }
    void Leaf(const std::vector<int>& path, QTAtomType type, const Bytes& data) {
        QTInsertChild(handle_, AtomAt(path), type, 0, 0, SInt32(data.size()), data.data(), nullptr);
    }
    // A parent atom (no data yet) under path.
    void Parent(const std::vector<int>& path, const char* type) {
        QTInsertChild(handle_, AtomAt(path), MakeFourCharCode(type), 0, 0, 0, nullptr, nullptr);
    }
    // A number action (whic 0x2000, parm number, parm text) under path.
    void NumberAction(const std::vector<int>& path, std::uint32_t number, const std::string& text) {
        Leaf(path, "whic", BigEndian32(0x2000));
        Leaf(path, "parm", BigEndian32(number));
        Leaf(path, "parm", Pascal(text));
    }
    // A message action (whic 0x1804, parm text) under path.
    void MessageAction(const std::vector<int>& path, const std::string& text) {
        Leaf(path, "whic", BigEndian32(0x1804));
        Leaf(path, "parm", Pascal(text));
    }
    Bytes bytes() const {
        const auto* data = reinterpret_cast<const unsigned char*>(*handle_);
        return Bytes(data, data + GetHandleSize(handle_));
    }

  private:
    QTAtom AtomAt(const std::vector<int>& path) const {
        QTAtom atom = kParentAtomIsContainer;
        for (int index : path)
            atom = QTFindChildByIndex(handle_, atom, 0, SInt16(index), nullptr);
        return atom;
    }
    QTAtomContainer handle_ = nullptr;
};

// ---- Flash files ----

inline void Little16(Bytes& bytes, std::size_t value) {
    bytes.push_back(static_cast<unsigned char>(value));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}
inline void Little32(Bytes& bytes, std::size_t value) {
    Little16(bytes, value & 0xFFFF);
    Little16(bytes, value >> 16);
}
// A Flash action: code, and for codes from 0x80 the 16-bit length and the data.
inline Bytes Action(unsigned code, const Bytes& data = {}) {
    Bytes bytes{static_cast<unsigned char>(code)};
    if (code >= 0x80) {
        Little16(bytes, data.size());
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    return bytes;
}
// An action list: the actions and the closing 0.
inline Bytes ActionList(const std::vector<Bytes>& actions) {
    Bytes bytes;
    for (const Bytes& action : actions)
        bytes.insert(bytes.end(), action.begin(), action.end());
    bytes.push_back(0);
    return bytes;
}
// A tag with a short header (data under 63 bytes) or a long one.
inline Bytes Tag(unsigned code, const Bytes& data, bool longHeader = false) {
    Bytes bytes;
    if (!longHeader && data.size() < 0x3F) {
        Little16(bytes, code << 6 | data.size());
    } else {
        Little16(bytes, code << 6 | 0x3F);
        Little32(bytes, data.size());
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}
inline Bytes DoAction(const std::vector<Bytes>& actions) {
    return Tag(12, ActionList(actions), true);
}
// A define-button-2 with one condition record per action list, and some character data
// between the offset field and the records.
inline Bytes DefineButton2(const std::vector<std::vector<Bytes>>& records) {
    Bytes data{0x01, 0x00, 0x00};    // identifier, flags
    const Bytes characters(9, 0x5A); // button records, skipped by the offset
    Little16(data, 2 + characters.size());
    data.insert(data.end(), characters.begin(), characters.end());
    for (std::size_t index = 0; index < records.size(); ++index) {
        const Bytes list = ActionList(records[index]);
        const bool last = index + 1 == records.size();
        Little16(data, last ? 0 : 4 + list.size());
        Little16(data, 0x0008); // conditions
        data.insert(data.end(), list.begin(), list.end());
    }
    return Tag(34, data, true);
}
// A Flash file of the tags (and the end tag), its header's length the file's.
inline Bytes FlashFile(const std::vector<Bytes>& tags, bool endTag = true) {
    Bytes body{0x50, 0x00, 0x00, 0x00, 0x00}; // frame rectangle: n = 10, 45 bits, 6 bytes
    body.push_back(0x00);
    body.insert(body.end(), {0x00, 0x0C, 0x01, 0x00}); // frame rate, frame count
    for (const Bytes& tag : tags)
        body.insert(body.end(), tag.begin(), tag.end());
    if (endTag) Little16(body, 0);
    Bytes file{'F', 'W', 'S', 6};
    Little32(file, 8 + body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace wire_fixtures
