// cMW_Crypto through its messages: published Blowfish vectors whose keys and blocks texts
// can carry, the openssl tool's Blowfish on the same blocks, the texts' zero completion and
// cut, the key's limits and the self-test.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "merrow_test.h"
#include "scratch_folder.h"

extern char** environ;

namespace {

using namespace merrow_test;

// Eight bytes as the two halves of a block, highest first.
struct Block {
    uint32_t left, right;
    bool operator==(const Block&) const = default;
};

std::string hexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t index = 0; index + 1 < hex.size(); index += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16));
    return bytes;
}

std::string bytesOfBlock(Block block) {
    std::string bytes;
    for (uint32_t half : {block.left, block.right})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(half >> shift);
    return bytes;
}

class CipherTest : public MerrowTest {
  protected:
    void SetUp() override {
        MerrowTest::SetUp();
        roots[0] = make(M::Q_CMW_CRYPTO);
    }
    void key(const std::string& bytes) {
        ASSERT_EQ(send(roots[0], M::Q_INITIALIZEKEYAUX, {text(bytes)}).code, 0);
    }
    // The INTEGER halves ENCRYPTAUX appends for the texts left and right.
    Block encrypt(const std::string& left, const std::string& right) {
        setFieldOf(roots[0], M::Q_AUXDATA, none());
        EXPECT_EQ(answer(roots[0], M::Q_ENCRYPTAUX, {text(left), text(right)}), gqVoid);
        std::vector<Value> halves = itemsOf(fieldOf(roots[0], M::Q_AUXDATA));
        EXPECT_EQ(halves.size(), 2u);
        if (halves.size() != 2) return {};
        return {static_cast<uint32_t>(qel::integerOf(halves[0])),
                static_cast<uint32_t>(qel::integerOf(halves[1]))};
    }
    // The texts DECRYPTAUX appends for the block.
    std::vector<std::string> decrypt(Block block) {
        setFieldOf(roots[0], M::Q_AUXDATA, none());
        EXPECT_EQ(
            answer(roots[0], M::Q_DECRYPTAUX,
                   {integer(static_cast<int32_t>(block.left)), integer(static_cast<int32_t>(block.right))}),
            gqVoid);
        return textsOf(fieldOf(roots[0], M::Q_AUXDATA));
    }
    // openssl's Blowfish (ECB, no padding) of the eight bytes under a 16-byte key given in
    // hex; nothing when the tool cannot run. Started with an argument vector, no shell.
    std::optional<std::string> openssl(const std::string& keyHex, const std::string& block,
                                       bool decrypting = false) {
        std::string in = folder.write("in.bin", block), out = folder.pathOf("out.bin");
        std::vector<std::string> arguments = {"openssl",   "enc",     "-bf-ecb", "-provider", "legacy",
                                              "-provider", "default", "-nopad",  "-K",        keyHex,
                                              "-in",       in,        "-out",    out};
        if (decrypting) arguments.push_back("-d");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return std::nullopt;
        std::ifstream result(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(result), {});
    }

    harness::ScratchFolder folder;
};

// Published vectors whose key has no zero byte and whose block halves are texts of 4 bytes.
TEST_F(CipherTest, PublishedVectorsThroughTheNatives) {
    struct Case {
        std::string keyHex, clearHex;
        Block cipher;
    };
    const Case cases[] = {
        {"ffffffffffffffff", "ffffffffffffffff", {0x51866FD5, 0xB85ECB8A}},
        {"1111111111111111", "1111111111111111", {0x2466DD87, 0x8B963C9D}},
        {"0123456789abcdef", "1111111111111111", {0x61F9C380, 0x2281B096}},
        {"fedcba9876543210", "0123456789abcdef", {0x0ACEAB0F, 0xC6A0A28D}},
        {"7ca110454a1a6e57", "01a1d6d039776742", {0x59C68245, 0xEB05282B}},
        // the variable key length set: 1, 5 and 16 bytes of one key
        {"f0", "fedcba9876543210", {0xF9AD597C, 0x49DB005E}},
        {"f0e1d2c3b4", "fedcba9876543210", {0xB39E4448, 0x1BDB1E6E}},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f", "fedcba9876543210", {0x93142887, 0xEE3BE15C}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keyHex);
        key(bytesOfHex(test.keyHex));
        std::string clear = bytesOfHex(test.clearHex);
        EXPECT_EQ(encrypt(clear.substr(0, 4), clear.substr(4)), test.cipher);
        EXPECT_EQ(decrypt(test.cipher), (std::vector<std::string>{clear.substr(0, 4), clear.substr(4)}));
    }
    // An empty key is one zero byte, which cycles to the all-zero key of the first vector;
    // empty texts are all-zero halves.
    key("");
    EXPECT_EQ(encrypt("", ""), (Block{0x4EF99745, 0x6198DD78}));
}

// openssl takes 16 key bytes (shorter ones zero-padded): keys of 1, 2, 4 and 8 bytes
// repeated to 16 are the same cyclic key. Short texts are completed with zero bytes.
TEST_F(CipherTest, AgreesWithOpenssl) {
    struct Case {
        std::string key, left, right;
    };
    const Case cases[] = {
        {"K", "ab", "cd"},
        {"Ke", "abcd", "efgh"},
        {"Key!", "", "x"},
        {"Ostrel01", "\xFF\x01", "\xE9"},
        {"sixteen byte key", "abc", "defg"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.key);
        std::string repeated;
        while (repeated.size() < 16)
            repeated += test.key;
        key(test.key);
        Block cipher = encrypt(test.left, test.right);
        std::string clear = (test.left + std::string(4 - test.left.size(), '\0')) +
                            (test.right + std::string(4 - test.right.size(), '\0'));
        std::optional<std::string> expected = openssl(hexOf(repeated), clear);
        ASSERT_TRUE(expected.has_value()) << "openssl enc -bf-ecb did not run";
        EXPECT_EQ(hexOf(bytesOfBlock(cipher)), hexOf(*expected));
    }
}

// Decrypted halves are cut at their first zero byte: 41 00 42 00 gives "A".
TEST_F(CipherTest, DecryptedTextsStopAtAZeroByte) {
    key("Ke");
    std::optional<std::string> encrypted = openssl(hexOf("KeKeKeKeKeKeKeKe"), std::string("A\0B\0\0ok\0", 8));
    ASSERT_TRUE(encrypted.has_value()) << "openssl enc -bf-ecb did not run";
    const std::string& bytes = *encrypted;
    auto word = [&](int at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
    };
    EXPECT_EQ(decrypt({word(0), word(4)}), (std::vector<std::string>{"A", ""}));
}

// Keys of 57 bytes and texts of 5 bytes do not fit their buffers; a zero byte ends a key.
TEST_F(CipherTest, KeysAndTextsHaveLimits) {
    key(std::string(56, 'k'));
    Block longest = encrypt("ab", "cd");
    EXPECT_EQ(send(roots[0], M::Q_INITIALIZEKEYAUX, {text(std::string(57, 'k'))}).code, qel::kRuntimeFailure);
    EXPECT_EQ(encrypt("ab", "cd"), longest) << "a refused key leaves the last one";
    key(std::string("ab\0cd", 5));
    Block cutKey = encrypt("ab", "cd");
    key("ab");
    EXPECT_EQ(encrypt("ab", "cd"), cutKey) << "the key stops at its zero byte";
    EXPECT_EQ(send(roots[0], M::Q_ENCRYPTAUX, {text("abcde"), text("")}).code, qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_ENCRYPTAUX, {text(""), text("abcde")}).code, qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_ENCRYPTAUX, {integer(1), text("")}).code, qel::kRuntimeFailure);
    EXPECT_EQ(send(roots[0], M::Q_DECRYPTAUX, {text("a"), integer(1)}).code, qel::kRuntimeFailure);
}

// The self-test passes and leaves its own key set, for every caller.
TEST_F(CipherTest, TheSelfTestLeavesItsKeySet) {
    key("PLUMBAR");
    Block plumbar = encrypt("ab", "cd");
    key("another key");
    ASSERT_NE(encrypt("ab", "cd"), plumbar);
    EXPECT_EQ(answer(object(M::Q_OMW_CRYPTO), M::Q_DOCTEST), gqTrue);
    EXPECT_EQ(encrypt("ab", "cd"), plumbar);
}

} // namespace
