// Engine objects take their memory from Platcore's block heap, zero-filled, through
// class-level operators; the global operator new and delete are never used, so the
// engine can live beside a host that replaces them. The operators are noexcept: a
// new-expression answers null when the heap is exhausted, and callers check it.
//
// The block heap is not thread-safe: engine objects are made and deleted on the
// caller's thread only, never at interrupt time.
#pragma once

#include <cstddef>

class EngineObject {
  public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

  protected:
    EngineObject() = default;
    ~EngineObject() = default;
};
