// The allocator's internals shared with the kernel collector and the memory inspector.
#pragma once

#include <cstdint>
#include <mutex>

#include "qel/address_space.h"
#include "qel/memory.h"

namespace qel {

extern uint32_t gqFirstBlock;
extern char* gqAvailableChunk;
extern std::mutex gqChunkMutex;
extern Machine* gqChunkMachine;

uint32_t& sizeWord(char* chunk);
uint32_t chunkSize(char* chunk);
bool chunkInUse(char* chunk);
void emptyFreeList();
// Makes chunk a free chunk of size bytes (size word, tag, poison) without linking it.
void formatFree(char* chunk, uint32_t size);
void insertFreeAtHead(char* chunk);

uint32_t blockTotal(char* block);
char* nextBlock(char* block);
char* blockMainArea(char* block);
char* blockTrailingFence(char* block);
char* firstBlock();

// fqCreateChunk with the n bytes cleared; fresh kernel space is zero already and is
// not touched. Raises like fqCreateChunk.
void* createClearedChunk(uint64_t n);

// Drops every root's pointers before the blocks are returned.
void forgetKernelRoots();

} // namespace qel
