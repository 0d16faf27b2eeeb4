// Feeds arbitrary bytes to the atom container reader, as a preference file would. A
// refused container must refuse every read; an accepted one must answer every atom it
// lists and stay valid after a child is added to its root.
#include <toolbox/atom_containers.h>

#include <cstdlib>

namespace {

// Reads every atom under parent, depth first; answers how many were found.
int Walk(QTAtomContainer container, QTAtom parent) {
    int found = 0;
    SInt16 count = QTCountChildrenOfType(container, parent, 0);
    for (SInt16 index = 1; index <= count; ++index) {
        QTAtomID id = 0;
        QTAtom atom = QTFindChildByIndex(container, parent, 0, index, &id);
        if (atom == 0) std::abort();
        QTAtomType type = 0;
        if (QTGetAtomTypeAndID(container, atom, &type, nullptr) != noErr) std::abort();
        if (QTFindChildByID(container, parent, type, id, nullptr) == 0) std::abort();
        SInt32 size = 0;
        Ptr data = nullptr;
        if (QTGetAtomDataPtr(container, atom, &size, &data) == noErr) {
            unsigned char copy[64];
            SInt32 copied = 0;
            QTCopyAtomDataToPtr(container, atom, true, sizeof copy, copy, &copied);
        }
        found += 1 + Walk(container, atom);
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    QTAtomContainer container = nullptr;
    if (PtrToHand(data, &container, static_cast<Size>(size)) != noErr) return 0;
    bool valid = QTGetAtomTypeAndID(container, kParentAtomIsContainer, nullptr, nullptr) == noErr;
    if (!valid) {
        if (QTCountChildrenOfType(container, kParentAtomIsContainer, 0) != 0) std::abort();
    } else {
        Walk(container, kParentAtomIsContainer);
        if (QTInsertChild(container, kParentAtomIsContainer, MakeFourCharCode("fuzz"), 0, 1, 4, "data",
                          nullptr) == noErr &&
            QTGetAtomTypeAndID(container, kParentAtomIsContainer, nullptr, nullptr) != noErr)
            std::abort();
    }
    QTDisposeAtomContainer(container);
    return 0;
}
