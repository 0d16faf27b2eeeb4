// Atom containers: building, finding and reading atoms, and refusing malformed bytes.
#include "../resources/resource_fixture.h"

#include <toolbox/atom_containers.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using resource_test::Hex;

// Builds atom containers through the QT calls, compares the stored bytes with a written-out
// layout, and reads the atoms back by type, ID and index. Container wraps the handle, either a new
// empty container or a copy of raw bytes, so malformed layouts go through the same calls as good
// ones. An atom is a plain number naming a place in its container, which is why the building test
// looks its atoms up again after inserting. DataOf reads a leaf for the comparisons. The last test
// reads the same layout through AtomContainerView, straight from memory the view does not own.
constexpr QTAtomType kSpeed = MakeFourCharCode("cspd");
constexpr QTAtomType kGroup = MakeFourCharCode("grup");
constexpr QTAtomType kName = MakeFourCharCode("name");

// A container disposed with its owner.
struct Container {
    // Owned by this object and disposed in the destructor, so a Container is to be used in place
    // or by reference, not copied.
    QTAtomContainer handle = nullptr;
    Container() { EXPECT_EQ(QTNewAtomContainer(&handle), noErr); }
    // Copies the bytes into a new handle without looking at them, which lets a test hold a
    // container no insert would build. An empty vector gives a handle of size zero.
    explicit Container(const std::vector<unsigned char>& bytes) {
        EXPECT_EQ(PtrToHand(bytes.data(), &handle, static_cast<Size>(bytes.size())), noErr);
    }
    ~Container() { QTDisposeAtomContainer(handle); }
    // Takes the whole handle, container header included, so the result can be compared with a full
    // hex dump.
    std::vector<unsigned char> Bytes() const {
        auto* first = reinterpret_cast<unsigned char*>(*handle);
        return std::vector<unsigned char>(first, first + GetHandleSize(handle));
    }
};

// A leaf's data as bytes.
std::vector<unsigned char> DataOf(QTAtomContainer container, QTAtom atom) {
    // If the call fails and leaves these alone, the size is not above zero and the result is an
    // empty vector instead of a read through null.
    SInt32 size = -1;
    Ptr data = nullptr;
    EXPECT_EQ(QTGetAtomDataPtr(container, atom, &size, &data), noErr);
    return std::vector<unsigned char>(data, data + (size > 0 ? size : 0));
}

TEST(AtomContainers, BuildFindAndRead) {
    Container container;
    const unsigned char speed[4] = {0, 0, 0x0A, 0xF0};
    QTAtom speedAtom = 0, group = 0;
    // Index 0 puts the new atom behind those already there: 'cspd' goes in first and 'grup'
    // second, and the dump below shows them in that order.
    ASSERT_EQ(QTInsertChild(container.handle, kParentAtomIsContainer, kSpeed, 1, 0, 4, speed, &speedAtom),
              noErr);
    ASSERT_EQ(QTInsertChild(container.handle, kParentAtomIsContainer, kGroup, 1, 0, 0, nullptr, &group),
              noErr);
    QTAtom second = 0, first = 0;
    // Both names ask for ID 0, so their IDs follow the order of insertion while their indexes
    // follow position: "two" ends as ID 1 at index 2, "one" as ID 2 at index 1. The lookups below
    // need the two orders to differ, or a mix-up of ID and index would pass.
    ASSERT_EQ(QTInsertChild(container.handle, group, kName, 0, 0, 3, "two", &second), noErr);
    ASSERT_EQ(QTInsertChild(container.handle, group, kName, 0, 1, 3, "one", &first), noErr); // before "two"

    // The bytes are the documented layout.
    EXPECT_EQ(container.Bytes(), Hex("00000000 00000000 0000 0000"
                                     "0000 006E 7365616E 00000001 0000 0002 00000000"
                                     "0000 0018 63737064 00000001 0000 0000 00000000 00000AF0"
                                     "0000 0042 67727570 00000001 0000 0002 00000000"
                                     "0000 0017 6E616D65 00000002 0000 0000 00000000 6F6E65"
                                     "0000 0017 6E616D65 00000001 0000 0000 00000000 74776F"));

    group = QTFindChildByIndex(container.handle, kParentAtomIsContainer, kGroup, 1, nullptr);
    ASSERT_NE(group, 0);
    // Type 0 matches any type, so this counts 'cspd' and 'grup' together. The two names are
    // children of 'grup' and are not included.
    EXPECT_EQ(QTCountChildrenOfType(container.handle, kParentAtomIsContainer, 0), 2);
    EXPECT_EQ(QTCountChildrenOfType(container.handle, group, kName), 2);
    QTAtomID id = 0;
    QTAtom named = QTFindChildByIndex(container.handle, group, kName, 1, &id);
    EXPECT_EQ(DataOf(container.handle, named), resource_test::Bytes("one"));
    EXPECT_EQ(id, 2); // ID 0 asked for the lowest unused: 1 was taken by "two"
    SInt16 index = 0;
    named = QTFindChildByID(container.handle, group, kName, 1, &index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(DataOf(container.handle, named), resource_test::Bytes("two"));
    // A lookup has no status to return: an index past the last one or an ID not in use gives 0.
    EXPECT_EQ(QTFindChildByIndex(container.handle, group, kName, 3, nullptr), 0);
    EXPECT_EQ(QTFindChildByID(container.handle, group, kName, 9, nullptr), 0);

    speedAtom = QTFindChildByIndex(container.handle, kParentAtomIsContainer, kSpeed, 1, nullptr);
    UInt32 value = 0;
    SInt32 copied = 0;
    ASSERT_EQ(QTCopyAtomDataToPtr(container.handle, speedAtom, false, 4, &value, &copied), noErr);
    // The data is copied as stored, big-endian whatever the machine: 0x0AF0 is 10 * 256 + 240 =
    // 2800.
    EXPECT_EQ(ReadBigEndian32(reinterpret_cast<unsigned char*>(&value)), 2800u);
    EXPECT_EQ(copied, 4);
    unsigned char wide[8];
    // With false, a size of 8 for four bytes of data is refused. With true the size is only an
    // upper limit, so 8 is accepted, while 2 is still refused because the data would not fit.
    EXPECT_EQ(QTCopyAtomDataToPtr(container.handle, speedAtom, false, 8, wide, &copied), paramErr);
    EXPECT_EQ(QTCopyAtomDataToPtr(container.handle, speedAtom, true, 8, wide, &copied), noErr);
    EXPECT_EQ(QTCopyAtomDataToPtr(container.handle, speedAtom, true, 2, wide, &copied), paramErr);
}

TEST(AtomContainers, RefusedAtomsAndInserts) {
    Container container;
    QTAtom leaf = 0;
    ASSERT_EQ(QTInsertChild(container.handle, kParentAtomIsContainer, kSpeed, 1, 0, 2, "ab", &leaf), noErr);
    EXPECT_EQ(QTInsertChild(container.handle, leaf, kName, 1, 0, 0, nullptr, nullptr),
              paramErr); // a leaf with data
    // There is no 'name' atom yet, so index 3 would leave a gap before the new one.
    EXPECT_EQ(QTInsertChild(container.handle, kParentAtomIsContainer, kName, 1, 3, 0, nullptr, nullptr),
              paramErr);
    EXPECT_EQ(QTInsertChild(container.handle, kParentAtomIsContainer, kName, 1, 0, -1, nullptr, nullptr),
              paramErr);
    SInt32 size = 0;
    Ptr data = nullptr;
    // The root holds a child and so has no data of its own. That is a different answer from the
    // one for numbers that name no atom at all.
    EXPECT_EQ(QTGetAtomDataPtr(container.handle, kParentAtomIsContainer, &size, &data), notLeafAtomErr);
    // These fall inside a header, one past a real atom, beyond the end of this 54-byte container
    // (12 + 20 + 22) and below zero. Counting the children of such a number gives 0, since that
    // call has no status to return.
    for (QTAtom bogus : {1, 4, leaf + 1, 1000, -16}) {
        EXPECT_EQ(QTGetAtomDataPtr(container.handle, bogus, &size, &data), invalidAtomErr) << bogus;
        EXPECT_EQ(QTCountChildrenOfType(container.handle, bogus, 0), 0) << bogus;
    }
}

// A container header followed by hex.
std::vector<unsigned char> ContainerBytes(const std::string& hex) {
    return Hex("00000000 00000000 0000 0000 " + hex);
}

TEST(AtomContainers, MalformedBytesAreRefused) {
    // The middle of a root header: type, ID 1 and the two bytes before the child count. Each case
    // writes the size in front and the count and last four bytes behind. A lone root is 20 bytes,
    // 0x14, so 0x15 claims one byte too many.
    const std::string root = "7365616E 00000001 0000";
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        Hex("0000 0014 " + root + " 0000 00000000"),                      // no container header
        ContainerBytes("0000 0014 " + root + " 0000 0000"),               // header cut short
        ContainerBytes("0000 0015 " + root + " 0000 00000000"),           // size beyond the bytes
        ContainerBytes("0000 0013 " + root + " 0000 00000000 00"),        // size short of the bytes
        ContainerBytes("0000 0014 726F6F74 00000001 0000 0000 00000000"), // not a root
        ContainerBytes("0000 0014 " + root + " 0001 00000000"),           // a child that is not there
        ContainerBytes("0000 0030 " + root +
                       " 0001 00000000 0000 0008 63737064 00000001 0000 0000 00000000"
                       " 00000000"), // child smaller than a header
        ContainerBytes("0000 0030 " + root +
                       " 0001 00000000 0000 001D 63737064 00000001 0000 0000 00000000"
                       " 00000000"), // child beyond its parent
        ContainerBytes("0000 0030 " + root +
                       " 0001 00000000 0000 0014 63737064 00000001 0000 0000 00000000"
                       " 00000000"),                            // bytes after the last child
        ContainerBytes("0000 0014 " + root + " 8000 00000000"), // more children than a count holds
    };
    for (std::size_t index = 0; index < bad.size(); ++index) {
        Container container(bad[index]);
        // Both outputs are null because only the status matters. The lookup after it cannot report
        // an error and has to answer 0.
        EXPECT_EQ(QTGetAtomTypeAndID(container.handle, kParentAtomIsContainer, nullptr, nullptr),
                  invalidAtomContainerErr)
            << "case " << index;
        EXPECT_EQ(QTFindChildByIndex(container.handle, kParentAtomIsContainer, kSpeed, 1, nullptr), 0);
    }

    // Nesting deeper than 64 levels is refused; 64 levels are read.
    for (int depth : {64, 65}) {
        std::vector<unsigned char> bytes(12, 0);
        // One root at level 0 plus as many nested groups as the depth says, so depth 64 writes 65
        // headers.
        for (int level = 0; level <= depth; ++level) {
            unsigned char header[20] = {};
            // Each size covers the header itself and everything nested in it. At depth 64 the root
            // says 20 * 65 = 1300 and the innermost group 20.
            WriteBigEndian32(header, static_cast<UInt32>(20 * (depth + 1 - level)));
            WriteBigEndian32(header + 4, level == 0 ? kRootAtomType : kGroup);
            WriteBigEndian32(header + 8, 1);
            // Each atom has exactly one child except the innermost, which is an empty leaf.
            WriteBigEndian16(header + 14, level == depth ? 0 : 1);
            bytes.insert(bytes.end(), header, header + 20);
        }
        Container container(bytes);
        EXPECT_EQ(QTGetAtomTypeAndID(container.handle, kParentAtomIsContainer, nullptr, nullptr),
                  depth == 64 ? OSErr{noErr} : OSErr{invalidAtomContainerErr})
            << depth;
    }
}

// A view reads the same atoms out of bytes it does not own, and answers like an empty
// container for bytes that are none.
TEST(AtomContainers, ViewsReadForeignBytesInPlace) {
    const std::vector<unsigned char> bytes =
        ContainerBytes("0000 0042 7365616E 00000001 0000 0002 00000000"
                       "0000 0018 77686174 00000001 0000 0000 00000000 64697373" // 'what' 1: "diss"
                       "0000 0016 70617261 00000005 0000 0000 00000000 0102");   // 'para' 5
    // The view points into these bytes, so the vector has to outlive it and must not be resized
    // meanwhile.
    toolbox::quicktime::AtomContainerView view(bytes);
    ASSERT_EQ(view.status(), noErr);
    EXPECT_EQ(view.CountChildrenOfType(kParentAtomIsContainer, 0), 2);
    QTAtom what = view.FindChildByID(kParentAtomIsContainer, MakeFourCharCode("what"), 1, nullptr);
    std::span<const unsigned char> data;
    ASSERT_EQ(view.GetAtomData(what, data), noErr);
    // 'what' starts at 32, after the 12-byte container header and the 20-byte root header, so its
    // data starts at 52.
    EXPECT_EQ(data.data(), bytes.data() + 32 + 20); // in place, after the root and its own header
    EXPECT_EQ(std::string(data.begin(), data.end()), "diss");
    QTAtomID id = 0;
    QTAtom para = view.FindChildByIndex(kParentAtomIsContainer, MakeFourCharCode("para"), 1, &id);
    EXPECT_EQ(id, 5);
    unsigned char two[2];
    SInt32 copied = 0;
    EXPECT_EQ(view.CopyAtomDataToPtr(para, false, 2, two, &copied), noErr);
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(view.GetAtomData(para + 1, data), invalidAtomErr);

    // No bytes at all, a cut eight bytes into the root header, and only the final data byte
    // missing, so that the root's size no longer fits.
    for (std::size_t cut : {std::size_t{0}, std::size_t{20}, bytes.size() - 1}) {
        toolbox::quicktime::AtomContainerView truncated{std::span<const unsigned char>(bytes).first(cut)};
        EXPECT_EQ(truncated.status(), invalidAtomContainerErr) << cut;
        EXPECT_EQ(truncated.CountChildrenOfType(kParentAtomIsContainer, 0), 0);
        EXPECT_EQ(truncated.FindChildByID(kParentAtomIsContainer, MakeFourCharCode("what"), 1, nullptr), 0);
    }
}

} // namespace
