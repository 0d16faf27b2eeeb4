// QuickTime atom containers: a tree of typed, numbered atoms; a leaf atom holds data, a
// parent atom holds child atoms. Effect descriptions, MIME type lists and preferences are
// atom containers.
//
// Layout: QuickTime's published format, every number big-endian.
//   container header (12 bytes): 10 reserved bytes (0), lock count (16-bit, 0)
//   atom header (20 bytes): size (32-bit, the whole atom), type (32-bit), ID (32-bit),
//     reserved (16-bit, 0), child count (16-bit), reserved (32-bit, 0)
// followed by the atom's data when the child count is 0, else by its children, back to
// back, exactly filling the atom. The container's one top atom (the root) begins at byte 12,
// has type kRootAtomType ('sean') and ID 1, and fills the rest of the bytes. Reserved
// fields are written as 0 and not checked when read.
//
// A QTAtom is the byte offset of an atom's header in the container, except the root, which
// is kParentAtomIsContainer (0). Offsets change when the container changes; a QTAtom is
// valid only until then.
//
// Containers are read from files and projects, so every call checks the whole tree against
// the bytes it has (sizes that add up, counts that match, at most 64 levels of nesting) and
// refuses bytes that fail with invalidAtomContainerErr, and a QTAtom that is not the offset
// of an atom of the container with invalidAtomErr; nothing is read outside the bytes.
// AtomContainerView answers the same questions over bytes held elsewhere (a STRING of a
// project, a file read into memory) without copying them. Data bytes are kept as given;
// numbers in them are big-endian by convention.
#pragma once

#include <toolbox/memory.h>
#include <toolbox/types.h>

#include <cstddef>
#include <span>
#include <vector>

using QTAtomContainer = Handle;
using QTAtom = SInt32;
using QTAtomType = UInt32;
using QTAtomID = SInt32;

inline constexpr QTAtom kParentAtomIsContainer = 0;
inline constexpr QTAtomType kRootAtomType = MakeFourCharCode("sean");

enum : OSErr {
    cannotFindAtomErr = -2101,      // no atom of that type and index or ID
    notLeafAtomErr = -2102,         // the atom holds children, not data
    invalidAtomErr = -2106,         // not the offset of an atom of the container
    invalidAtomContainerErr = -2107 // the bytes are not an atom container
};

// A new container holding only the root.
TOOLBOX_API OSErr QTNewAtomContainer(QTAtomContainer* container);
// Releases a container.
TOOLBOX_API OSErr QTDisposeAtomContainer(QTAtomContainer container);
// Adds a child to parentAtom at index (among all its children, from 1; 0 or count + 1
// appends) with a copy of dataSize bytes; id 0 takes the lowest ID unused by children of
// that type. A leaf that holds data cannot take children (paramErr). newAtom, when
// given, receives the child's offset.
TOOLBOX_API OSErr QTInsertChild(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                                QTAtomID id, SInt16 index, SInt32 dataSize, const void* data,
                                QTAtom* newAtom);
// Children of parentAtom of that type (every child for type 0); 0 when the parent is not valid.
TOOLBOX_API SInt16 QTCountChildrenOfType(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType);
// The index-th child of that type (from 1), its ID in id; 0 when there is none.
TOOLBOX_API QTAtom QTFindChildByIndex(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                                      SInt16 index, QTAtomID* id);
// The child of that type and ID, its index among that type in index; 0 when there is none.
TOOLBOX_API QTAtom QTFindChildByID(QTAtomContainer container, QTAtom parentAtom, QTAtomType atomType,
                                   QTAtomID id, SInt16* index);
// An atom's type and ID.
TOOLBOX_API OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* atomType,
                                     QTAtomID* id);
// A leaf's data in place (valid until the container changes) and its size.
TOOLBOX_API OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData);
// Copies a leaf's data: exactly size bytes, or at most size with sizeOrLessOK; actualSize
// receives the bytes copied. paramErr when the data does not fit as asked.
TOOLBOX_API OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK,
                                      SInt32 size, void* target, SInt32* actualSize);

namespace toolbox::quicktime {

// One atom of a parsed container.
struct AtomEntry {
    std::size_t offset = 0; // of its header in the bytes
    std::size_t size = 0;   // header included
    QTAtomType type = 0;
    QTAtomID id = 0;
    std::size_t childCount = 0; // 0: a leaf
    int parent = -1;            // index of the parent entry; -1 for the root
};

// The atoms of container bytes owned by someone else, read in place. The bytes must stay
// unchanged while the view is used. A view of bytes that are no container answers like an
// empty container and status() tells why.
class TOOLBOX_API AtomContainerView {
  public:
    explicit AtomContainerView(std::span<const unsigned char> bytes);

    // noErr, invalidAtomContainerErr or memFullErr.
    OSErr status() const { return status_; }
    SInt16 CountChildrenOfType(QTAtom parent, QTAtomType type) const;
    QTAtom FindChildByIndex(QTAtom parent, QTAtomType type, SInt16 index, QTAtomID* id) const;
    QTAtom FindChildByID(QTAtom parent, QTAtomType type, QTAtomID id, SInt16* index) const;
    OSErr GetAtomTypeAndID(QTAtom atom, QTAtomType* type, QTAtomID* id) const;
    // A leaf's bytes, in place.
    OSErr GetAtomData(QTAtom atom, std::span<const unsigned char>& data) const;
    OSErr CopyAtomDataToPtr(QTAtom atom, bool sizeOrLessOK, SInt32 size, void* target,
                            SInt32* actualSize) const;

    // The parsed atoms, parents before their children (empty when status() is not noErr).
    const std::vector<AtomEntry>& entries() const { return atoms_; }
    // The entry index of atom (kParentAtomIsContainer is the root): invalidAtomErr when it
    // names no atom, the view's status when the bytes are no container.
    OSErr IndexOf(QTAtom atom, int& index) const;

  private:
    std::span<const unsigned char> bytes_;
    std::vector<AtomEntry> atoms_;
    OSErr status_ = noErr;
};

} // namespace toolbox::quicktime
