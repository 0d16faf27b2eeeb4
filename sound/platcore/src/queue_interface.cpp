// The OS_Queue family. A full or empty queue is an ordinary answer, not a reported error.
#include "platcore/os.h"
#include "queue.h"
#include "report.h"

using platcore::CQueue;
using platcore::Reported;

namespace {

// The handle is the address of the CQueue itself, so this cast checks nothing and each exported
// function rejects null before calling it.
CQueue* QueueOf(OS_Queue queue) {
    return reinterpret_cast<CQueue*>(queue);
}

} // namespace

// Makes a queue of count slots; a count below 1 is refused, sizes too large for one
// block give OS_ErrNoMemory.
long OS_Queue_Allocate(std::int32_t count, std::uint32_t elementSize, OS_Queue* queue) {
    if (queue == nullptr) return Reported(OS_ErrNullObject);
    *queue = nullptr;
    // From here on the caller's handle is already null, so every failure return leaves it null.
    if (count < 1) return Reported(OS_ErrBadArgument);
    // Must precede the constructor, which narrows the slot size to 32 bits. An element of 5 bytes
    // takes a 12-byte slot: 5 plus the 4-byte claim counter, rounded up to a multiple of 4.
    if (!CQueue::SizesFit(count, elementSize)) return OS_ErrNoMemory;
    auto* made = new CQueue(count, elementSize);
    if (made == nullptr) return OS_ErrNoMemory;
    if (!made->IQueue()) {
        delete made;
        return OS_ErrNoMemory;
    }
    *queue = reinterpret_cast<OS_Queue>(made);
    return 0;
}

long OS_Queue_Release(OS_Queue queue) {
    if (queue == nullptr) return Reported(OS_ErrNullObject);
    delete QueueOf(queue);
    return 0;
}

// Counts published elements only; one whose enqueue is still in progress, or was nested inside
// another, is left out until the outermost enqueue finishes.
long OS_Queue_Count(OS_Queue queue, std::int32_t* count) {
    if (queue == nullptr || count == nullptr) return Reported(OS_ErrNullObject);
    *count = QueueOf(queue)->Available();
    return 0;
}

long OS_Queue_IsEmpty(OS_Queue queue, short* isEmpty) {
    if (queue == nullptr || isEmpty == nullptr) return Reported(OS_ErrNullObject);
    *isEmpty = QueueOf(queue)->Available() == 0 ? 1 : 0;
    return 0;
}

long OS_Queue_Enqueue(OS_Queue queue, const void* element) {
    if (queue == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    return QueueOf(queue)->Enqueue(element);
}

// The destination needs room for the element size given at allocation; an empty queue leaves it
// untouched.
long OS_Queue_Dequeue(OS_Queue queue, void* element) {
    if (queue == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    return QueueOf(queue)->Dequeue(element);
}

// A match result of 0 removes the element, any other keeps it; the answer is 0 even when nothing
// was removed.
long OS_Queue_Remove(OS_Queue queue, std::intptr_t context, OS_QueueMatchFunction match) {
    if (queue == nullptr || match == nullptr) return Reported(OS_ErrNullObject);
    return QueueOf(queue)->RemoveFromQueue(context, match);
}
