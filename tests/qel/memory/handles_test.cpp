// The handle table: host pointers of any width travel as checked ids.

#include <sys/mman.h>

#include <vector>

#include "kernel_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

constexpr uint32_t kWindowKind = 0x77696e64; // 'wind'
constexpr uint32_t kMovieKind = 0x6d6f6f76;  // 'moov'

class Handles : public KernelFixture {};

TEST_F(Handles, PointerAboveFourGigabytesRoundTripsThroughAValue) {
    // Map a page well above 4 GiB so the address cannot fit a payload.
    void* hint = reinterpret_cast<void*>(uintptr_t{0x7e0000000000});
    void* page = mmap(hint, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    ASSERT_GT(reinterpret_cast<uintptr_t>(page), uintptr_t{0xFFFFFFFF});
    static_cast<int*>(page)[0] = 4242;

    Value value = makeValue(kTagPointer, fqRegisterHandle(machine, kWindowKind, page));
    EXPECT_NE(value.payload, 0u);
    void* back = fqLookupHandle(machine, value.payload, kWindowKind);
    EXPECT_EQ(back, page);
    EXPECT_EQ(static_cast<int*>(back)[0], 4242);
    fqReleaseHandle(machine, value.payload, kWindowKind);
    munmap(page, 4096);
}

TEST_F(Handles, StaleForgedAndWrongKindIdsAreRefused) {
    int object = 0;
    uint32_t id = fqRegisterHandle(machine, kMovieKind, &object);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupHandle(machine, id, kWindowKind); }), kRuntimeFailure);
    const std::vector<uint32_t> forged = {0, id ^ 0x00100000u, id + 1, 0xFFFFFFFFu, id & 0xFFFFFu};
    for (uint32_t bad : forged)
        EXPECT_EQ(raisedCode(machine, [&] { fqLookupHandle(machine, bad, kMovieKind); }), kRuntimeFailure)
            << bad;

    fqReleaseHandle(machine, id, kMovieKind);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupHandle(machine, id, kMovieKind); }), kRuntimeFailure)
        << "stale";
    EXPECT_EQ(raisedCode(machine, [&] { fqReleaseHandle(machine, id, kMovieKind); }), kRuntimeFailure)
        << "released twice";

    // The entry is reused under a new generation: the old id stays stale.
    int other = 0;
    uint32_t reused = fqRegisterHandle(machine, kMovieKind, &other);
    EXPECT_EQ(reused & 0xFFFFFu, id & 0xFFFFFu);
    EXPECT_NE(reused, id);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupHandle(machine, id, kMovieKind); }), kRuntimeFailure);
    EXPECT_EQ(fqLookupHandle(machine, reused, kMovieKind), &other);
    fqReleaseHandle(machine, reused, kMovieKind);
    EXPECT_EQ(raisedCode(machine, [&] { fqRegisterHandle(machine, 0, &other); }), kRuntimeFailure)
        << "kind 0 marks free entries";
}

// Buffer entries carry their byte count; one of another kind is no buffer, and a buffer
// is no entry of another kind.
TEST_F(Handles, BufferEntriesCarryTheirLength) {
    char bytes[12] = "hello world";
    uint32_t id = fqRegisterBuffer(machine, bytes, sizeof bytes);
    uint32_t length = 0;
    EXPECT_EQ(fqLookupBuffer(machine, id, &length), bytes);
    EXPECT_EQ(length, sizeof bytes);
    EXPECT_EQ(fqLookupBuffer(machine, id, nullptr), bytes);
    EXPECT_EQ(fqLookupHandle(machine, id, kBufferHandleKind), bytes);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupHandle(machine, id, kWindowKind); }), kRuntimeFailure);
    uint32_t window = fqRegisterHandle(machine, kWindowKind, bytes);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupBuffer(machine, window, &length); }), kRuntimeFailure);
    fqReleaseHandle(machine, window, kWindowKind);
    fqReleaseHandle(machine, id, kBufferHandleKind);
    EXPECT_EQ(raisedCode(machine, [&] { fqLookupBuffer(machine, id, &length); }), kRuntimeFailure);
    // A reused entry starts with its own length, not the old one's.
    uint32_t plain = fqRegisterHandle(machine, kBufferHandleKind, bytes);
    EXPECT_EQ(fqLookupBuffer(machine, plain, &length), bytes);
    EXPECT_EQ(length, 0u);
    fqReleaseHandle(machine, plain, kBufferHandleKind);
}

} // namespace
