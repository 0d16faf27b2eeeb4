// QuickTime atom containers: a tree of typed, numbered atoms in one handle; a leaf atom
// holds data, a parent atom holds child atoms.
//
// Layout, big-endian (ours): every atom is a 16-byte header, size (32-bit, the whole
// atom), type (32-bit), ID (32-bit), child count (16-bit), reserved (16-bit, 0), followed
// by its data when the child count is 0, else by its children. The container is the root
// atom at offset 0 (type kRootAtomType, ID 1). A QTAtom is the offset of an atom's header
// in the container, so kParentAtomIsContainer (0) is the root. Offsets change when the
// container changes; a QTAtom is valid only until then.
//
// Every call checks the whole tree against its handle's size (sizes that add up, counts
// that match, a bounded depth) and refuses a container that fails with
// invalidAtomContainerErr, and refuses a QTAtom that is not the offset of an atom of it
// with invalidAtomErr: containers are read from files. Data bytes are kept as given;
// numbers in them are big-endian by convention.
#pragma once

#include <toolbox/memory.h>
#include <toolbox/types.h>

using QTAtomContainer = Handle;
using QTAtom = SInt32;
using QTAtomType = UInt32;
using QTAtomID = SInt32;

inline constexpr QTAtom kParentAtomIsContainer = 0;
inline constexpr QTAtomType kRootAtomType = MakeFourCharCode("root");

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
// A leaf's type and ID.
TOOLBOX_API OSErr QTGetAtomTypeAndID(QTAtomContainer container, QTAtom atom, QTAtomType* atomType,
                                     QTAtomID* id);
// A leaf's data in place (valid until the container changes) and its size.
TOOLBOX_API OSErr QTGetAtomDataPtr(QTAtomContainer container, QTAtom atom, SInt32* dataSize, Ptr* atomData);
// Copies a leaf's data: exactly size bytes, or at most size with sizeOrLessOK; actualSize
// receives the bytes copied. paramErr when the data does not fit as asked.
TOOLBOX_API OSErr QTCopyAtomDataToPtr(QTAtomContainer container, QTAtom atom, Boolean sizeOrLessOK,
                                      SInt32 size, void* target, SInt32* actualSize);
