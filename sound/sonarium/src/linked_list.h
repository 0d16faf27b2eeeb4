// The engine's doubly linked list element. Lists are walked and unlinked by hand; an
// element in no list has both links null.
#pragma once

#include "engine_object.h"

class CDTLinkedList : public EngineObject {
  public:
    CDTLinkedList() = default;
    virtual ~CDTLinkedList() = default;

    // Appends node after the last element reached from this one through next.
    void Add(CDTLinkedList* node);
    // Joins this element's neighbours and clears its own links.
    void Unlink();

    CDTLinkedList* next = nullptr; // towards the newer end
    CDTLinkedList* prev = nullptr; // towards the older end
};
