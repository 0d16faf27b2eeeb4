// Byte-string primitives, system pointers and handles.
#include "platcore/os.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

// Checks the library's byte-string functions, then its resizable pointers and handles, by
// comparing exact bytes, sizes and return values. Text turns a literal into the unsigned bytes
// that the string functions take. The pointer and handle tests write a pattern, resize the block
// and read the pattern back, including after requests that must fail. Each test creates and
// releases what it uses, so they can run in any order.
const unsigned char* Text(const char* text) {
    return reinterpret_cast<const unsigned char*>(text);
}

TEST(MemoryFunctions, MemsetOnAnOddAddressWritesExactlyTheCount) {
    std::array<unsigned char, 32> buffer{};
    // Only the low byte of the value is stored, so 0x1FF writes 0xFF, and 16 bytes from offset 3
    // cover indexes 3 to 18.
    OS_Memory_memset(buffer.data() + 3, 0x1FF, 16);
    for (std::size_t index = 0; index < buffer.size(); ++index)
        EXPECT_EQ(buffer[index], index >= 3 && index < 19 ? 0xFF : 0) << index;
}

TEST(MemoryFunctions, MemcpyShiftsUpInsideOneBuffer) {
    std::array<unsigned char, 16> buffer{};
    for (std::size_t index = 0; index < buffer.size(); ++index)
        buffer[index] = static_cast<unsigned char>(index);
    // Source 0 to 11 and target 4 to 15 share eight bytes. A plain ascending byte copy would
    // overwrite byte 4 before reading it, so this call must cope with overlap, which standard
    // memcpy does not promise.
    EXPECT_EQ(OS_Memory_memcpy(buffer.data() + 4, buffer.data(), 12), buffer.data() + 4);
    for (std::size_t index = 4; index < buffer.size(); ++index)
        EXPECT_EQ(buffer[index], index - 4);
    OS_Memory_memcpy(buffer.data(), buffer.data() + 4, 12); // and back down
    for (std::size_t index = 0; index < 12; ++index)
        EXPECT_EQ(buffer[index], index);
}

TEST(MemoryFunctions, StrncpyPadsShortSourcesAndLeavesLongOnesUnterminated) {
    std::array<unsigned char, 8> buffer;
    // The filler 0xEE differs from both text and padding, so it shows which bytes were left
    // untouched.
    buffer.fill(0xEE);
    OS_Memory_strncpy(buffer.data(), Text("ab"), 6);
    const std::array<unsigned char, 8> padded{'a', 'b', 0, 0, 0, 0, 0xEE, 0xEE};
    EXPECT_EQ(buffer, padded);
    buffer.fill(0xEE);
    OS_Memory_strncpy(buffer.data(), Text("abcdef"), 4);
    const std::array<unsigned char, 8> cut{'a', 'b', 'c', 'd', 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(buffer, cut);
    buffer.fill(0xEE);
    OS_Memory_strncpy(buffer.data(), Text("abc"), 0);
    EXPECT_EQ(buffer[0], 0xEE);
}

TEST(MemoryFunctions, StringSearchAndComparison) {
    const unsigned char* text = Text("sound\xE9");
    EXPECT_EQ(OS_Memory_strlen(text), 6u);
    EXPECT_EQ(OS_Memory_strchr(text, 'u'), text + 2);
    EXPECT_EQ(OS_Memory_strchr(text, 0), text + 6);
    // 0x1E9 reduces to 0xE9, the byte at index 5.
    EXPECT_EQ(OS_Memory_strchr(text, 0x1E9), text + 5); // taken as a byte
    EXPECT_EQ(OS_Memory_strchr(text, 'z'), nullptr);
    EXPECT_EQ(OS_Memory_strcmp(Text("abc"), Text("abc")), 0);
    EXPECT_EQ(OS_Memory_strcmp(Text("abd"), Text("abc")), 1);
    // The result is the difference of the first unequal bytes: here the terminator 0 minus 'c', or
    // -99.
    EXPECT_EQ(OS_Memory_strcmp(Text("ab"), Text("abc")), -'c');
    EXPECT_GT(OS_Memory_strcmp(Text("\xF0"), Text("a")), 0); // bytes compare unsigned
    EXPECT_EQ(OS_Memory_memcmp("abc", "abd", 3), -1);
    // Unlike strcmp, this yields only the sign: 'z' minus 'd' is 22, yet the answer is 1.
    EXPECT_EQ(OS_Memory_memcmp("abz", "abd", 3), 1);
    EXPECT_EQ(OS_Memory_memcmp("abc", "xyz", 0), 0);
    EXPECT_EQ(OS_Memory_memcmp("\xF0", "a", 1), 1);
    std::array<unsigned char, 8> copy{};
    EXPECT_EQ(OS_Memory_strcpy(copy.data(), Text("hey")), copy.data());
    EXPECT_STREQ(reinterpret_cast<const char*>(copy.data()), "hey");
    OS_Memory_Check();
}

TEST(SystemPointers, SizeClearAndResize) {
    OS_Pointer pointer = OS_Pointer_AllocateClear(100);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(OS_Pointer_GetSize(pointer), 100u);
    auto* bytes = static_cast<unsigned char*>(pointer);
    for (int index = 0; index < 100; ++index) {
        EXPECT_EQ(bytes[index], 0);
        bytes[index] = static_cast<unsigned char>(index);
    }
    // A resize may move the block, so from here on only the returned pointer is used.
    OS_Pointer grown = OS_Pointer_Resize(pointer, 1 << 20);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(OS_Pointer_GetSize(grown), 1u << 20);
    for (int index = 0; index < 100; ++index)
        EXPECT_EQ(static_cast<unsigned char*>(grown)[index], index);
    OS_Pointer shrunk = OS_Pointer_Resize(grown, 10);
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(OS_Pointer_GetSize(shrunk), 10u);
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(static_cast<unsigned char*>(shrunk)[index], index);
    // A null result leaves the old block with the caller, which is why the result must not
    // overwrite the only pointer to it.
    EXPECT_EQ(OS_Pointer_Resize(shrunk, std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(OS_Pointer_GetSize(shrunk), 10u); // still owned and intact
    OS_Pointer_Free(shrunk);
    OS_Pointer_Free(nullptr);
    EXPECT_EQ(OS_Pointer_Allocate(std::numeric_limits<std::size_t>::max(), 0), nullptr);
    // A request for 0 bytes still gives a real pointer that has to be freed.
    OS_Pointer plain = OS_Pointer_Allocate(0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(OS_Pointer_GetSize(plain), 0u);
    OS_Pointer_Free(plain);
}

TEST(SystemHandles, GrowOnlyAndKeepContents) {
    OS_Handle handle = OS_Handle_AllocateClear(8);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(OS_Handle_GetSize(handle), 8u);
    auto* bytes = static_cast<unsigned char*>(OS_Handle_Lock(handle));
    ASSERT_EQ(bytes, reinterpret_cast<unsigned char*>(*handle));
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(bytes[index], 0);
        bytes[index] = static_cast<unsigned char>(index + 1);
    }
    OS_Handle_Unlock(handle);
    EXPECT_EQ(OS_Handle_Resize(handle, 4), handle); // never shrinks
    EXPECT_EQ(OS_Handle_GetSize(handle), 8u);
    // Growth keeps the handle but may move the block behind it, so the address from the earlier
    // lock is stale and the block is locked again before reading.
    EXPECT_EQ(OS_Handle_Resize(handle, 4096), handle);
    EXPECT_EQ(OS_Handle_GetSize(handle), 4096u);
    bytes = static_cast<unsigned char*>(OS_Handle_Lock(handle));
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(bytes[index], index + 1);
    OS_Handle_Unlock(handle);
    OS_Handle_Free(handle);
    OS_Handle_Free(nullptr);
}

TEST(SystemHandles, FailedGrowthKeepsTheOldBlock) {
    OS_Handle handle = OS_Handle_Allocate(16, 0);
    ASSERT_NE(handle, nullptr);
    std::memset(*handle, 0x5A, 16);
    char* before = *handle;
    // Null reports the failure only; the handle, its block and its size stay as they were.
    EXPECT_EQ(OS_Handle_Resize(handle, std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(*handle, before);
    EXPECT_EQ(OS_Handle_GetSize(handle), 16u);
    EXPECT_EQ(static_cast<unsigned char>((*handle)[15]), 0x5A);
    // A locked block is never moved, so it cannot grow.
    void* locked = OS_Handle_Lock(handle);
    EXPECT_EQ(OS_Handle_Resize(handle, 1 << 20), nullptr);
    EXPECT_EQ(*handle, locked);
    OS_Handle_Unlock(handle);
    // The same request succeeds after the unlock, which shows that the lock was what prevented the
    // growth.
    EXPECT_EQ(OS_Handle_Resize(handle, 1 << 20), handle);
    EXPECT_EQ(static_cast<unsigned char>((*handle)[15]), 0x5A);
    OS_Handle_Free(handle);
    // A null handle is tolerated: resizing it gives null and its size reads as 0.
    EXPECT_EQ(OS_Handle_Resize(nullptr, 10), nullptr);
    EXPECT_EQ(OS_Handle_GetSize(nullptr), 0u);
}

} // namespace
