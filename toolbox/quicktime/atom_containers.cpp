// Atom containers: parsing the tree out of a container's bytes (every size checked), finding
// and reading atoms in place, and inserting children into a handle's container.
#include <toolbox/atom_containers.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

using toolbox::quicktime::AtomContainerView;
using toolbox::quicktime::AtomEntry;

namespace {

// The published layout (atom_containers.h).
constexpr std::size_t kContainerHeaderSize = 12;
// A leaf's data and a branch's first child both begin right after these 20 bytes, so 20 is also
// the smallest size an atom can state.
constexpr std::size_t kAtomHeaderSize = 20;
// Bytes 12 to 13 and 16 to 19 of a header have no name here: ParseAtom ignores them and
// WriteHeader sets them to zero.
constexpr std::size_t kSizeOffset = 0, kTypeOffset = 4, kIDOffset = 8, kChildCountOffset = 14;
// Bounds ParseAtom's recursion, so deep nesting cannot exhaust the stack. The root is depth 0, so
// 64 levels below it are accepted and a 65th is refused.
constexpr int kMaximumDepth = 64;
// At 2^30 bytes every size and offset fits a signed 32-bit value, which the casts to SInt32 and
// UInt32 below rely on.
constexpr std::size_t kMaximumContainerSize = std::size_t{1} << 30;
constexpr std::size_t kMaximumChildren = 0x7FFF; // counts cross the interface as SInt16

// Decided by the child count alone, so a bare 20-byte atom is a leaf too, one with empty data.
// QTInsertChild depends on this to give such an atom its first child.
bool IsLeaf(const AtomEntry& atom) {
    return atom.childCount == 0;
}
// Cannot wrap below zero for a parsed entry, because ParseAtom refuses sizes under 20.
std::size_t DataSize(const AtomEntry& atom) {
    return atom.size - kAtomHeaderSize;
}

// Walks the atom at offset, which must end by limit, and its children into atoms.
bool ParseAtom(std::span<const unsigned char> bytes, std::size_t offset, std::size_t limit, int depth,
               int parent, std::vector<AtomEntry>& atoms) {
    // The subtraction needs offset <= limit. The constructor ensures it for the root by its size
    // test, and the loop below ensures it for children, whose sizes are held within end.
    if (depth > kMaximumDepth || limit - offset < kAtomHeaderSize) return false;
    const unsigned char* header = bytes.data() + offset;
    AtomEntry atom;
    atom.offset = offset;
    atom.size = ReadBigEndian32(header + kSizeOffset);
    atom.type = ReadBigEndian32(header + kTypeOffset);
    atom.id = ReadBigEndianSigned32(header + kIDOffset);
    atom.childCount = ReadBigEndian16(header + kChildCountOffset);
    atom.parent = parent;
    // The size is compared with the room left rather than added to offset, so a huge size field
    // cannot wrap the sum.
    if (atom.size < kAtomHeaderSize || atom.size > limit - offset || atom.childCount > kMaximumChildren)
        return false;
    int self = static_cast<int>(atoms.size());
    // Added before its children, so the list is in preorder: the root is entry 0, a parent
    // precedes its descendants, and siblings keep their byte order, which FindChild's ordinals
    // depend on.
    atoms.push_back(atom);
    std::size_t end = offset + atom.size, child = offset + kAtomHeaderSize;
    for (std::size_t count = 0; count < atom.childCount; ++count) {
        // The child is remembered by index, since the recursive call grows the vector and may move
        // its entries. Its descendants land after it, so atoms[first] is still the direct child.
        std::size_t first = atoms.size();
        if (!ParseAtom(bytes, child, end, depth + 1, self, atoms)) return false;
        child += atoms[first].size;
    }
    // Children must fill their parent exactly. A 64-byte atom with one 40-byte child fails, since
    // 20 + 40 leaves 4 bytes over. A leaf's remaining bytes are its data and need no such test.
    return IsLeaf(atom) || child == end;
}

// Visits the children of parent of a type (0: all) in order until visit answers true;
// answers the index of the child that stopped it, or -1.
template <typename Visit>
int FindChild(const std::vector<AtomEntry>& atoms, int parent, QTAtomType type, Visit visit) {
    // Ordinals start at 1 and count only children that pass the type filter. The cap on a parent's
    // children keeps them within SInt16.
    SInt16 ordinal = 0;
    for (std::size_t index = 0; index < atoms.size(); ++index) {
        const AtomEntry& atom = atoms[index];
        // The list holds the whole tree, so comparing the parent index is what leaves out
        // grandchildren and atoms of other branches.
        if (atom.parent != parent || (type != 0 && atom.type != type)) continue;
        ++ordinal;
        if (visit(atom, ordinal)) return static_cast<int>(index);
    }
    return -1;
}

// The QTAtom that names an entry.
QTAtom AtomOf(const AtomEntry& atom) {
    // Other atoms are named by their byte offset in the container, so a QTAtom kept from before an
    // insertion may no longer name the same atom: whatever lay at or after the insertion point has
    // moved.
    return atom.parent < 0 ? kParentAtomIsContainer : static_cast<QTAtom>(atom.offset);
}

// Writes an atom header.
void WriteHeader(unsigned char* header, std::size_t size, QTAtomType type, QTAtomID id,
                 std::size_t childCount) {
    std::memset(header, 0, kAtomHeaderSize);
    WriteBigEndian32(header + kSizeOffset, static_cast<UInt32>(size));
    WriteBigEndian32(header + kTypeOffset, type);
    WriteBigEndian32(header + kIDOffset, static_cast<UInt32>(id));
    WriteBigEndian16(header + kChildCountOffset, static_cast<UInt16>(childCount));
}

// The bytes of a container handle; empty for a handle that is not one.
std::span<const unsigned char> HandleBytes(QTAtomContainer container) {
    // MemError reports on the latest Memory Manager call, so it is read directly after
    // GetHandleSize, and the handle is dereferenced only once that has succeeded.
    Size size = GetHandleSize(container);
    if (MemError() != noErr) return {};
    return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(*container),
                                          static_cast<std::size_t>(size));
}

// A view of a handle's container; its status is nilHandleErr for a bad handle.
struct HandleView {
    bool isHandle;
    std::span<const unsigned char> bytes;
    AtomContainerView view;

    // Members are initialised in declaration order, so bytes must stay declared before view, which
    // parses it. The whole container is parsed again for each HandleView.
    explicit HandleView(QTAtomContainer container)
        : isHandle((GetHandleSize(container), MemError() == noErr)), bytes(HandleBytes(container)),
          view(bytes) {}
    OSErr status() const { return isHandle ? view.status() : OSErr{nilHandleErr}; }
};

} // namespace

namespace toolbox::quicktime {

// The view keeps the span, not a copy, so the bytes must outlive it and stay where they are. After
// a failure the entry list is empty and status_ says why, so no partly parsed tree is seen.
AtomContainerView::AtomContainerView(std::span<const unsigned char> bytes) : bytes_(bytes) {
    try {
        // The order matters: the size test keeps ParseAtom's first subtraction from wrapping, and
        // atoms_[0] exists only once ParseAtom has succeeded. The root must span everything after
        // the 12-byte header, so trailing bytes are refused.
        if (bytes.size() < kContainerHeaderSize + kAtomHeaderSize || bytes.size() > kMaximumContainerSize ||
            !ParseAtom(bytes, kContainerHeaderSize, bytes.size(), 0, -1, atoms_) ||
            atoms_[0].size != bytes.size() - kContainerHeaderSize || atoms_[0].type != kRootAtomType) {
            atoms_.clear();
            status_ = invalidAtomContainerErr;
        }
    } catch (const std::bad_alloc&) {
        atoms_.clear();
        status_ = memFullErr;
    }
}

// Turns a QTAtom into a list index, and is the gate for the queries below: it passes on a failed
// parse's status, so they need no check of their own.
OSErr AtomContainerView::IndexOf(QTAtom atom, int& index) const {
    index = -1;
    if (status_ != noErr) return status_;
    if (atom == kParentAtomIsContainer) {
        index = 0;
        return noErr;
    }
    // Starts at 1 because the root goes by kParentAtomIsContainer only; its own offset, 12, is not
    // accepted as a name.
    for (std::size_t entry = 1; entry < atoms_.size(); ++entry)
        if (static_cast<QTAtom>(atoms_[entry].offset) == atom) {
            index = static_cast<int>(entry);
            return noErr;
        }
    return invalidAtomErr;
}

SInt16 AtomContainerView::CountChildrenOfType(QTAtom parentAtom, QTAtomType type) const {
    int parent = -1;
    if (IndexOf(parentAtom, parent) != noErr) return 0;
    SInt16 count = 0;
    // The visitor never stops the walk, so the last ordinal seen is the count, and it stays 0 when
    // nothing matches.
    FindChild(atoms_, parent, type, [&](const AtomEntry&, SInt16 ordinal) {
        count = ordinal;
        return false;
    });
    return count;
}

QTAtom AtomContainerView::FindChildByIndex(QTAtom parentAtom, QTAtomType type, SInt16 index,
                                           QTAtomID* id) const {
    int parent = -1;
    if (IndexOf(parentAtom, parent) != noErr) return 0;
    // An index of 0 or less matches nothing, as ordinals start at 1, and gives the same 0 as a
    // missing child. A bad parent or container also gives 0, leaving id unwritten.
    int found =
        FindChild(atoms_, parent, type, [&](const AtomEntry&, SInt16 ordinal) { return ordinal == index; });
    if (found < 0) return 0;
    const AtomEntry& atom = atoms_[static_cast<std::size_t>(found)];
    if (id) *id = atom.id;
    return AtomOf(atom);
}

QTAtom AtomContainerView::FindChildByID(QTAtom parentAtom, QTAtomType type, QTAtomID id,
                                        SInt16* index) const {
    int parent = -1;
    if (IndexOf(parentAtom, parent) != noErr) return 0;
    // The ordinal reported through index counts children of the requested type only, or of all
    // types when type is 0. With equal ids the first in order wins.
    int found = FindChild(atoms_, parent, type, [&](const AtomEntry& atom, SInt16 ordinal) {
        if (atom.id != id) return false;
        if (index) *index = ordinal;
        return true;
    });
    return found < 0 ? 0 : AtomOf(atoms_[static_cast<std::size_t>(found)]);
}

OSErr AtomContainerView::GetAtomTypeAndID(QTAtom atom, QTAtomType* type, QTAtomID* id) const {
    int index = -1;
    if (OSErr status = IndexOf(atom, index); status != noErr) return status;
    if (type) *type = atoms_[static_cast<std::size_t>(index)].type;
    if (id) *id = atoms_[static_cast<std::size_t>(index)].id;
    return noErr;
}

OSErr AtomContainerView::GetAtomData(QTAtom atom, std::span<const unsigned char>& data) const {
    int index = -1;
    if (OSErr status = IndexOf(atom, index); status != noErr) return status;
    const AtomEntry& entry = atoms_[static_cast<std::size_t>(index)];
    // The root is refused even when it has no children, so an empty container does not pass for a
    // leaf with empty data.
    if (!IsLeaf(entry) || index == 0) return notLeafAtomErr;
    data = bytes_.subspan(entry.offset + kAtomHeaderSize, DataSize(entry));
    return noErr;
}

OSErr AtomContainerView::CopyAtomDataToPtr(QTAtom atom, bool sizeOrLessOK, SInt32 size, void* target,
                                           SInt32* actualSize) const {
    std::span<const unsigned char> data;
    if (OSErr status = GetAtomData(atom, data); status != noErr) return status;
    if (size < 0 || (target == nullptr && size > 0)) return paramErr;
    auto dataSize = static_cast<SInt32>(data.size());
    // Data larger than the buffer is an error in both modes, never cut short; sizeOrLessOK only
    // permits smaller data. For 10 bytes of data, size 16 needs the flag, 10 works either way and
    // 8 fails.
    if (dataSize > size || (!sizeOrLessOK && dataSize != size)) return paramErr;
    if (dataSize > 0) std::memcpy(target, data.data(), data.size());
    if (actualSize) *actualSize = dataSize;
    return noErr;
}

} // namespace toolbox::quicktime

// A container holding only the root.
OSErr QTNewAtomContainer(QTAtomContainer* container) {
    if (container == nullptr) return paramErr;
    // The zeroed array supplies the 12 header bytes as they are, and only the root's header is
    // written, for 32 bytes in total.
    unsigned char bytes[kContainerHeaderSize + kAtomHeaderSize] = {};
    WriteHeader(bytes + kContainerHeaderSize, kAtomHeaderSize, kRootAtomType, 1, 0);
    return PtrToHand(bytes, container, sizeof bytes);
}

OSErr QTDisposeAtomContainer(QTAtomContainer container) {
    DisposeHandle(container);
    return MemError();
}

// Inserts a child atom with a copy of the data.
OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                    SInt16 index, SInt32 dataSize, const void* data, QTAtom* newAtom) {
    if (dataSize < 0 || (data == nullptr && dataSize > 0) || index < 0) return paramErr;
    HandleView handle(container);
    int parent = -1;
    if (OSErr status = handle.status(); status != noErr) return status;
    if (OSErr status = handle.view.IndexOf(parentAtom, parent); status != noErr) return status;
    const std::vector<AtomEntry>& atoms = handle.view.entries();
    const AtomEntry& parentInfo = atoms[static_cast<std::size_t>(parent)];
    // Data and children share the space after the header, so an atom with data cannot take a
    // child. An index may be at most one past the last child, which means appending.
    if ((IsLeaf(parentInfo) && DataSize(parentInfo) > 0) || parentInfo.childCount >= kMaximumChildren ||
        static_cast<std::size_t>(index) > parentInfo.childCount + 1)
        return paramErr;
    std::size_t childSize = kAtomHeaderSize + static_cast<std::size_t>(dataSize);
    if (handle.bytes.size() + childSize > kMaximumContainerSize) return memFullErr;

    if (id == 0) {
        std::set<QTAtomID> used;
        FindChild(atoms, parent, atomType, [&](const AtomEntry& atom, SInt16) {
            used.insert(atom.id);
            return false;
        });
        // Takes the lowest positive id free among siblings of the same type: with 1, 2 and 4 in
        // use the new atom gets 3.
        while (used.count(++id) != 0) {
        }
    }
    // Where the child goes: before the index-th child, else at the parent's end.
    std::size_t position = parentInfo.offset + parentInfo.size;
    if (index != 0) {
        // Type 0 makes this ordinal count children of every type, not just atomType.
        int before =
            FindChild(atoms, parent, 0, [&](const AtomEntry&, SInt16 ordinal) { return ordinal == index; });
        if (before >= 0) position = atoms[static_cast<std::size_t>(before)].offset;
    }
    try {
        // The new container is built aside and the caller's data copied before the handle is
        // resized, so data may point into this same container.
        std::vector<unsigned char> bytes(handle.bytes.begin(), handle.bytes.end());
        std::vector<unsigned char> child(childSize);
        WriteHeader(child.data(), childSize, atomType, id, 0);
        if (dataSize > 0)
            std::memcpy(child.data() + kAtomHeaderSize, data, static_cast<std::size_t>(dataSize));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(position), child.begin(), child.end());
        // Every atom around the new child grows by its size; its parent counts one more child.
        for (int ancestor = parent; ancestor >= 0;
             ancestor = atoms[static_cast<std::size_t>(ancestor)].parent) {
            // Ancestors start before the insertion point, so their parsed offsets still hold in
            // the grown buffer. Putting 4 bytes of data into an empty container adds 24 at offset
            // 32: the root goes from 20 to 44 bytes and the total from 32 to 56.
            const AtomEntry& atom = atoms[static_cast<std::size_t>(ancestor)];
            WriteHeader(bytes.data() + atom.offset, atom.size + childSize, atom.type, atom.id,
                        atom.childCount + (ancestor == parent ? 1 : 0));
        }
        SetHandleSize(container, static_cast<Size>(bytes.size()));
        if (OSErr status = MemError(); status != noErr) return status;
        // The handle is dereferenced anew because resizing can move its block. From the resize on,
        // handle.bytes may dangle and must not be read.
        std::memcpy(*container, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    if (newAtom) *newAtom = static_cast<QTAtom>(position);
    return noErr;
}

// This and the two finders skip the handle status: a bad handle yields empty bytes, which do not
// parse, so the answer is 0.
SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType) {
    return HandleView(container).view.CountChildrenOfType(parentAtom, atomType);
}

QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, SInt16 index,
                          QTAtomID* id) {
    return HandleView(container).view.FindChildByIndex(parentAtom, atomType, index, id);
}

QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType, QTAtomID id,
                       SInt16* index) {
    return HandleView(container).view.FindChildByID(parentAtom, atomType, id, index);
}

OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* atomType, QTAtomID* id) {
    HandleView handle(container);
    if (OSErr status = handle.status(); status != noErr) return status;
    return handle.view.GetAtomTypeAndID(atom, atomType, id);
}

// A leaf's data in place: the handle's own bytes, so the pointer is writable.
OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData) {
    HandleView handle(container);
    if (OSErr status = handle.status(); status != noErr) return status;
    std::span<const unsigned char> data;
    if (OSErr status = handle.view.GetAtomData(atom, data); status != noErr) return status;
    if (dataSize) *dataSize = static_cast<SInt32>(data.size());
    // The data's position is rebased onto the handle's block. The pointer holds only until that
    // block moves or is resized, as QTInsertChild does.
    if (atomData) *atomData = *container + (data.data() - handle.bytes.data());
    return noErr;
}

OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK, SInt32 size,
                          void* target, SInt32* actualSize) {
    HandleView handle(container);
    if (OSErr status = handle.status(); status != noErr) return status;
    return handle.view.CopyAtomDataToPtr(atom, sizeOrLessOK, size, target, actualSize);
}
