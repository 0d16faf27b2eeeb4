// A list of audio buffers chained through their own links, oldest first. An input keeps
// its empty and its filled buffers in two such lists; a buffer is in at most one list.
#pragma once

#include "audio_buffer.h"

struct BufferList {
    CAudioBuffer* first = nullptr;
    CAudioBuffer* last = nullptr;

    bool IsEmpty() const { return first == nullptr; }

    void Append(CAudioBuffer* buffer) {
        buffer->next = nullptr;
        buffer->prev = last;
        if (last != nullptr)
            last->next = buffer;
        else
            first = buffer;
        last = buffer;
    }

    // Unlinks a buffer of this list.
    void Remove(CAudioBuffer* buffer) {
        if (first == buffer) first = static_cast<CAudioBuffer*>(buffer->next);
        if (last == buffer) last = static_cast<CAudioBuffer*>(buffer->prev);
        buffer->Unlink();
    }

    // Takes the oldest buffer; null when the list is empty.
    CAudioBuffer* PopFirst() {
        CAudioBuffer* buffer = first;
        if (buffer != nullptr) Remove(buffer);
        return buffer;
    }

    bool Contains(const CAudioBuffer* buffer) const {
        for (const CDTLinkedList* node = first; node != nullptr; node = node->next)
            if (node == buffer) return true;
        return false;
    }
};
