// Atom containers: parsing the tree out of a handle's bytes (every size checked), finding
// and reading atoms, and inserting children.
#include <toolbox/atom_containers.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kSizeOffset = 0, kTypeOffset = 4, kIDOffset = 8, kChildCountOffset = 12;
constexpr int kMaximumDepth = 64;
constexpr std::size_t kMaximumContainerSize = std::size_t{1} << 30;
constexpr std::size_t kMaximumChildren = 0xFFFF;

// One atom found in a container.
struct AtomInfo {
    std::size_t offset = 0; // of its header
    std::size_t size = 0;   // header included
    QTAtomType type = 0;
    QTAtomID id = 0;
    std::size_t childCount = 0;
    int parent = -1; // index of the parent in the list; -1 for the root

    bool IsLeaf() const { return childCount == 0; }
    std::size_t DataSize() const { return size - kHeaderSize; }
};

// A container's bytes and every atom in it, parents before their children.
struct ParsedContainer {
    std::span<unsigned char> bytes;
    std::vector<AtomInfo> atoms;

    // Index of the atom whose header is at offset, or -1.
    int Find(QTAtom offset) const {
        for (std::size_t index = 0; index < atoms.size(); ++index)
            if (static_cast<QTAtom>(atoms[index].offset) == offset) return static_cast<int>(index);
        return -1;
    }
};

// Walks the atom at offset, which must end by limit, and its children into atoms.
bool ParseAtom(std::span<const unsigned char> bytes, std::size_t offset, std::size_t limit, int depth,
               int parent, std::vector<AtomInfo>& atoms) {
    if (depth > kMaximumDepth || limit - offset < kHeaderSize) return false;
    const unsigned char* header = bytes.data() + offset;
    AtomInfo atom;
    atom.offset = offset;
    atom.size = ReadBigEndian32(header + kSizeOffset);
    atom.type = ReadBigEndian32(header + kTypeOffset);
    atom.id = ReadBigEndianSigned32(header + kIDOffset);
    atom.childCount = ReadBigEndian16(header + kChildCountOffset);
    atom.parent = parent;
    if (atom.size < kHeaderSize || atom.size > limit - offset) return false;
    int self = static_cast<int>(atoms.size());
    atoms.push_back(atom);
    std::size_t end = offset + atom.size, child = offset + kHeaderSize;
    for (std::size_t count = 0; count < atom.childCount; ++count) {
        std::size_t first = atoms.size();
        if (!ParseAtom(bytes, child, end, depth + 1, self, atoms)) return false;
        child += atoms[first].size;
    }
    return atom.IsLeaf() || child == end;
}

// Parses a container's bytes; invalidAtomContainerErr when they are not one.
OSErr Parse(QTAtomContainer container, ParsedContainer& parsed) {
    Size size = GetHandleSize(container);
    if (MemError() != noErr) return nilHandleErr;
    auto* first = reinterpret_cast<unsigned char*>(*container);
    parsed.bytes = std::span<unsigned char>(first, static_cast<std::size_t>(size));
    parsed.atoms.clear();
    try {
        if (parsed.bytes.size() < kHeaderSize || parsed.bytes.size() > kMaximumContainerSize ||
            !ParseAtom(parsed.bytes, 0, parsed.bytes.size(), 0, -1, parsed.atoms) ||
            parsed.atoms[0].size != parsed.bytes.size() || parsed.atoms[0].type != kRootAtomType)
            return invalidAtomContainerErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Parses the container and finds an atom in it.
OSErr ParseAndFind(QTAtomContainer container, QTAtom atom, ParsedContainer& parsed, int& index) {
    if (OSErr status = Parse(container, parsed); status != noErr) return status;
    index = parsed.Find(atom);
    return index < 0 ? OSErr{invalidAtomErr} : OSErr{noErr};
}

// Visits the children of parent of a type (0: all) in order until visit answers true;
// answers the index of the child that stopped it, or -1.
template <typename Visit>
int FindChild(const ParsedContainer& parsed, int parent, QTAtomType type, Visit visit) {
    SInt16 ordinal = 0;
    for (std::size_t index = 0; index < parsed.atoms.size(); ++index) {
        const AtomInfo& atom = parsed.atoms[index];
        if (atom.parent != parent || (type != 0 && atom.type != type)) continue;
        ++ordinal;
        if (visit(atom, ordinal)) return static_cast<int>(index);
    }
    return -1;
}

// Writes an atom header.
void WriteHeader(unsigned char* header, std::size_t size, QTAtomType type, QTAtomID id,
                 std::size_t childCount) {
    WriteBigEndian32(header + kSizeOffset, static_cast<UInt32>(size));
    WriteBigEndian32(header + kTypeOffset, type);
    WriteBigEndian32(header + kIDOffset, static_cast<UInt32>(id));
    WriteBigEndian16(header + kChildCountOffset, static_cast<UInt16>(childCount));
    WriteBigEndian16(header + kChildCountOffset + 2, 0);
}

} // namespace

// A container holding only the root.
OSErr QTNewAtomContainer(QTAtomContainer* container) {
    if (container == nullptr) return paramErr;
    unsigned char root[kHeaderSize];
    WriteHeader(root, kHeaderSize, kRootAtomType, 1, 0);
    return PtrToHand(root, container, kHeaderSize);
}

OSErr QTDisposeAtomContainer(QTAtomContainer container) {
    DisposeHandle(container);
    return MemError();
}

// Inserts a child atom with a copy of the data.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                    SInt16 index, SInt32 dataSize, const void* data, QTAtom* newAtom) {
    if (dataSize < 0 || (data == nullptr && dataSize > 0) || index < 0) return paramErr;
    ParsedContainer parsed;
    int parent = -1;
    if (OSErr status = ParseAndFind(container, parentAtom, parsed, parent); status != noErr) return status;
    const AtomInfo& parentInfo = parsed.atoms[static_cast<std::size_t>(parent)];
    if ((parentInfo.IsLeaf() && parentInfo.DataSize() > 0) || parentInfo.childCount >= kMaximumChildren ||
        static_cast<std::size_t>(index) > parentInfo.childCount + 1)
        return paramErr;
    std::size_t childSize = kHeaderSize + static_cast<std::size_t>(dataSize);
    if (parsed.bytes.size() + childSize > kMaximumContainerSize) return memFullErr;

    if (id == 0) {
        std::set<QTAtomID> used;
        FindChild(parsed, parent, atomType, [&](const AtomInfo& atom, SInt16) {
            used.insert(atom.id);
            return false;
        });
        while (used.count(++id) != 0) {
        }
    }
    // Where the child goes: before the index-th child, else at the parent's end.
    std::size_t position = parentInfo.offset + parentInfo.size;
    if (index != 0) {
        int before =
            FindChild(parsed, parent, 0, [&](const AtomInfo&, SInt16 ordinal) { return ordinal == index; });
        if (before >= 0) position = parsed.atoms[static_cast<std::size_t>(before)].offset;
    }
    try {
        std::vector<unsigned char> bytes(parsed.bytes.begin(), parsed.bytes.end());
        std::vector<unsigned char> child(childSize);
        WriteHeader(child.data(), childSize, atomType, id, 0);
        if (dataSize > 0) std::memcpy(child.data() + kHeaderSize, data, static_cast<std::size_t>(dataSize));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(position), child.begin(), child.end());
        // Every atom around the new child grows by its size; its parent counts one more child.
        for (int ancestor = parent; ancestor >= 0;
             ancestor = parsed.atoms[static_cast<std::size_t>(ancestor)].parent) {
            const AtomInfo& atom = parsed.atoms[static_cast<std::size_t>(ancestor)];
            WriteHeader(bytes.data() + atom.offset, atom.size + childSize, atom.type, atom.id,
                        atom.childCount + (ancestor == parent ? 1 : 0));
        }
        SetHandleSize(container, static_cast<Size>(bytes.size()));
        if (OSErr status = MemError(); status != noErr) return status;
        std::memcpy(*container, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (newAtom) *newAtom = static_cast<QTAtom>(position);
    return noErr;
}

// Children of a type.
SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType) {
    ParsedContainer parsed;
    int parent = -1;
    if (ParseAndFind(container, parentAtom, parsed, parent) != noErr) return 0;
    SInt16 count = 0;
    FindChild(parsed, parent, atomType, [&](const AtomInfo&, SInt16 ordinal) {
        count = ordinal;
        return false;
    });
    return count;
}

// The index-th child of a type.
QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, SInt16 index,
                          QTAtomID* id) {
    ParsedContainer parsed;
    int parent = -1;
    if (ParseAndFind(container, parentAtom, parsed, parent) != noErr) return 0;
    int found = FindChild(parsed, parent, atomType,
                          [&](const AtomInfo&, SInt16 ordinal) { return ordinal == index; });
    if (found < 0) return 0;
    const AtomInfo& atom = parsed.atoms[static_cast<std::size_t>(found)];
    if (id) *id = atom.id;
    return static_cast<QTAtom>(atom.offset);
}

// The child of a type and ID.
QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                       SInt16* index) {
    ParsedContainer parsed;
    int parent = -1;
    if (ParseAndFind(container, parentAtom, parsed, parent) != noErr) return 0;
    int found = FindChild(parsed, parent, atomType, [&](const AtomInfo& atom, SInt16 ordinal) {
        if (atom.id != id) return false;
        if (index) *index = ordinal;
        return true;
    });
    return found < 0 ? 0 : static_cast<QTAtom>(parsed.atoms[static_cast<std::size_t>(found)].offset);
}

// An atom's type and ID.
OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* atomType, QTAtomID* id) {
    ParsedContainer parsed;
    int index = -1;
    if (OSErr status = ParseAndFind(container, atom, parsed, index); status != noErr) return status;
    if (atomType) *atomType = parsed.atoms[static_cast<std::size_t>(index)].type;
    if (id) *id = parsed.atoms[static_cast<std::size_t>(index)].id;
    return noErr;
}

// A leaf's data in place.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData) {
    ParsedContainer parsed;
    int index = -1;
    if (OSErr status = ParseAndFind(container, atom, parsed, index); status != noErr) return status;
    const AtomInfo& info = parsed.atoms[static_cast<std::size_t>(index)];
    if (!info.IsLeaf() || index == 0) return notLeafAtomErr;
    if (dataSize) *dataSize = static_cast<SInt32>(info.DataSize());
    if (atomData) *atomData = reinterpret_cast<Ptr>(parsed.bytes.data() + info.offset + kHeaderSize);
    return noErr;
}

// Copies a leaf's data.
OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK, SInt32 size,
                          void* target, SInt32* actualSize) {
    SInt32 dataSize = 0;
    Ptr data = nullptr;
    if (OSErr status = QTGetAtomDataPtr(container, atom, &dataSize, &data); status != noErr) return status;
    if (size < 0 || (target == nullptr && size > 0)) return paramErr;
    if (dataSize > size || (!sizeOrLessOK && dataSize != size)) return paramErr;
    if (dataSize > 0) std::memcpy(target, data, static_cast<std::size_t>(dataSize));
    if (actualSize) *actualSize = dataSize;
    return noErr;
}
