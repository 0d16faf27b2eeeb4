// The engine's doubly linked list element.
#include "linked_list.h"

// A node in another list must be unlinked first, as its old links are overwritten.
void CDTLinkedList::Add(CDTLinkedList* node) {
    CDTLinkedList* last = this;
    while (last->next != nullptr)
        last = last->next;
    last->next = node;
    node->prev = last;
    node->next = nullptr;
}

void CDTLinkedList::Unlink() {
    // Neighbours are joined before the links leading to them are cleared.
    if (prev != nullptr) prev->next = next;
    if (next != nullptr) next->prev = prev;
    next = nullptr;
    prev = nullptr;
}
