// Dictionary walks skip empty buckets by their occupancy bits: the order stays bucket
// order (newest first within a bucket) at the edges of the bit words, and buckets emptied
// by deletions or filled again are walked exactly as their records say.

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kernel_fixture.h"
#include "model/kernel_record_internal.h"
#include "qel/names.h"
#include "qel/records.h"

using namespace qel;
using namespace qel::testing;

namespace {

// The skip-th name that falls into bucket among ten-character names drawn from a fixed
// seed: their hashes spread over many times the bucket count.
std::string nameInBucket(uint32_t bucket, uint32_t skip = 0) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 random(bucket);
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    for (;;) {
        std::string name(10, ' ');
        for (char& c : name)
            c = kLetters[letter(random)];
        if (fqComputeName(name.c_str()) % kBucketCount == bucket && skip-- == 0) return name;
    }
}

class DictionaryWalks : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        fqInitializeKernel(16 * 1024, 16 * 1024, 64 * 1024);
    }
    void TearDown() override {
        fqTerminateKernel();
        KernelFixture::TearDown();
    }

    ClassRecord* makeClass(const std::string& name) {
        return fqCreateClass(fqCreateName(name.c_str()), nullptr, 1, -1, -1);
    }

    // The classes in fqGetNextClass order; forEachRecord must agree.
    static std::vector<ClassRecord*> walkClasses() {
        std::vector<ClassRecord*> walked;
        for (ClassRecord* owner = fqGetNextClass(nullptr); owner != nullptr; owner = fqGetNextClass(owner))
            walked.push_back(owner);
        std::vector<ClassRecord*> visited;
        forEachRecord(gqKernel->classes, [&](ClassRecord* owner) { visited.push_back(owner); });
        EXPECT_EQ(walked, visited);
        return walked;
    }
};

// Buckets at both ends of the first and second bit words and the last bucket.
constexpr uint32_t kEdgeBuckets[] = {0, 1, 63, 64, 65, 127, 128, 1920, 1991, 1992};

TEST_F(DictionaryWalks, FollowBucketOrderAcrossTheBitWords) {
    std::vector<ClassRecord*> expected;
    // Made from the last bucket down, two to a bucket, so creation order is not walk order.
    for (auto it = std::rbegin(kEdgeBuckets); it != std::rend(kEdgeBuckets); ++it) {
        ClassRecord* older = makeClass(nameInBucket(*it, 0));
        ClassRecord* newer = makeClass(nameInBucket(*it, 1));
        expected.insert(expected.begin(), {newer, older});
    }
    EXPECT_EQ(walkClasses(), expected);
}

TEST_F(DictionaryWalks, EmptiedBucketsAreSkippedAndFilledOnesWalkedAgain) {
    ClassRecord* first = makeClass(nameInBucket(63));
    ClassRecord* alone = makeClass(nameInBucket(64));
    ClassRecord* last = makeClass(nameInBucket(1992));
    fqDeleteClass(alone);
    EXPECT_EQ(walkClasses(), (std::vector<ClassRecord*>{first, last}));
    fqDeleteClass(last);
    fqDeleteClass(first);
    EXPECT_TRUE(walkClasses().empty());
    EXPECT_EQ(fqGetNextClass(nullptr), nullptr);

    ClassRecord* again = makeClass(nameInBucket(64, 2));
    ClassRecord* older = makeClass(nameInBucket(1992, 1));
    ClassRecord* newer = makeClass(nameInBucket(1992, 2));
    fqDeleteClass(older); // the bucket keeps a record: it is still walked
    EXPECT_EQ(walkClasses(), (std::vector<ClassRecord*>{again, newer}));
}

TEST_F(DictionaryWalks, VisitsMayUnlinkWhatTheyVisit) {
    std::vector<ClassRecord*> made;
    for (uint32_t bucket : kEdgeBuckets) {
        made.push_back(makeClass(nameInBucket(bucket, 0)));
        made.push_back(makeClass(nameInBucket(bucket, 1)));
    }
    size_t visits = 0;
    forEachRecord(gqKernel->classes, [&](ClassRecord* owner) {
        visits += 1;
        fqDeleteClass(owner);
    });
    EXPECT_EQ(visits, made.size());
    EXPECT_TRUE(walkClasses().empty());
    for (const std::string& name : {nameInBucket(0), nameInBucket(1992)})
        EXPECT_EQ(fqGetClass(name.c_str(), nullptr, 0), nullptr);
}

TEST_F(DictionaryWalks, EveryDictionaryKeepsItsBitsThroughACollection) {
    std::string low = nameInBucket(5), high = nameInBucket(1990);
    MessageRecord* lowMessage = fqCreateMessage(fqCreateName(low.c_str()), nullptr);
    MessageRecord* highMessage = fqCreateMessage(fqCreateName(high.c_str()), nullptr);
    ObjectRecord* object = fqCreateObject(fqCreateName(high.c_str()), nullptr, 1, -1, -1, 0);
    ProgramRecord* program = fqCreateProgram(fqCreateName(low.c_str()), nullptr, 1, -1, -1, 0, nullptr);
    VariableRecord* variable = fqCreateVariable(fqCreateName(high.c_str()), nullptr, 1, -1, -1, 0);
    ModuleRecord* module = fqCreateModule(low.c_str());
    fqCollectBlocks();

    std::vector<MessageRecord*> messages;
    forEachRecord(gqKernel->messages, [&](MessageRecord* message) { messages.push_back(message); });
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), lowMessage), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), highMessage), 1);
    EXPECT_EQ(fqGetNextObject(nullptr), object);
    EXPECT_EQ(fqGetNextObject(object), nullptr);
    EXPECT_EQ(fqGetNextProgram(nullptr), program);
    EXPECT_EQ(fqGetNextVariable(nullptr), variable);
    EXPECT_EQ(fqGetNextModule(nullptr), module);
    EXPECT_EQ(fqGetNextModule(module), nullptr);
    fqDeleteProgram(program);
    fqDeleteVariable(variable);
    EXPECT_EQ(fqGetNextProgram(nullptr), nullptr);
    EXPECT_EQ(fqGetNextVariable(nullptr), nullptr);
}

} // namespace
