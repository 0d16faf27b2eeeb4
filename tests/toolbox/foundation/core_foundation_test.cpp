// CoreFoundation values: strings made and copied out, numbers converted, arrays and
// dictionaries holding references, and the counts that free them.
#include <gtest/gtest.h>
#include <toolbox/core_foundation.h>

#include <string>

namespace {

// Exercises CoreFoundation objects through their public calls: creation from C values, reading
// back, comparison, and the retain counts that decide when they are freed. Objects obtained from a
// Create call, including those from Make, belong to the caller and need one CFRelease. Containers
// add references of their own, so the collection test follows the counts of two strings through an
// array and a dictionary. CFSTR constants are used as keys and values without being released by
// their user.
CFStringRef Make(const char* text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

TEST(CFString, IsMadeOnlyFromValidText) {
    const struct {
        const char* text;
        CFStringEncoding encoding;
        bool made;
        CFIndex length; // UTF-16 units
    } cases[] = {
        {"proxy.example", kCFStringEncodingUTF8, true, 13},
        {"", kCFStringEncodingUTF8, true, 0},
        {"h\xC3\xA9te", kCFStringEncodingUTF8, true, 4},      // é
        {"\xF0\x9F\x98\x80", kCFStringEncodingUTF8, true, 2}, // one code point, a surrogate pair
        {"h\xC3\xA9te", kCFStringEncodingASCII, false, 0},
        {"\xC3", kCFStringEncodingUTF8, false, 0},         // cut short
        {"\xC0\xAF", kCFStringEncodingUTF8, false, 0},     // overlong "/"
        {"\xED\xA0\x80", kCFStringEncodingUTF8, false, 0}, // a surrogate
        {"plain", 0x0B01, false, 0},                       // an encoding not known
    };
    // The encoding describes the input bytes, so the same text can succeed as UTF-8 and fail as
    // ASCII. A refusal gives null and leaves nothing to release.
    for (const auto& c : cases) {
        CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, c.text, c.encoding);
        EXPECT_EQ(string != nullptr, c.made) << c.text;
        if (string == nullptr) continue;
        EXPECT_EQ(CFGetTypeID(string), CFStringGetTypeID());
        // The length is in UTF-16 units, not bytes: the five bytes of "h\xC3\xA9te" give 4, and
        // the four bytes of the emoji give 2.
        EXPECT_EQ(CFStringGetLength(string), c.length) << c.text;
        CFRelease(string);
    }
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8), nullptr);
}

// To ASCII: false and "" for text that is not ASCII or does not fit with its NUL.
TEST(CFString, CopiesOutOnlyWhatFits) {
    const struct {
        const char* text;
        CFStringEncoding encoding;
        // The size counts the terminating NUL. "proxy" needs 6, so 5 fails; "h\xC3\xA9te" is five
        // bytes in UTF-8 and therefore also fails with 5.
        CFIndex size;
        bool copied;
    } cases[] = {
        {"proxy", kCFStringEncodingASCII, 6, true},         {"proxy", kCFStringEncodingASCII, 5, false},
        {"h\xC3\xA9te", kCFStringEncodingASCII, 64, false}, {"h\xC3\xA9te", kCFStringEncodingUTF8, 64, true},
        {"h\xC3\xA9te", kCFStringEncodingUTF8, 5, false},   {"", kCFStringEncodingASCII, 1, true},
    };
    for (const auto& c : cases) {
        CFStringRef string = Make(c.text);
        char buffer[64];
        // Filling the buffer with x leaves no NUL in it, so the empty string expected after a
        // failure has to come from the call writing a terminator at the start.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(CFStringGetCString(string, buffer, c.size, c.encoding), c.copied)
            << c.text << " " << c.size;
        EXPECT_EQ(std::string(buffer), c.copied ? std::string(c.text) : std::string()) << c.text;
        CFRelease(string);
    }
    char buffer[8] = "x";
    EXPECT_FALSE(CFStringGetCString(nullptr, buffer, 8, kCFStringEncodingASCII));
    EXPECT_STREQ(buffer, "");
    SInt32 one = 1;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    // The cast gets past the compiler only; the call must notice at run time that the object is a
    // number and return false.
    EXPECT_FALSE(
        CFStringGetCString(reinterpret_cast<CFStringRef>(number), buffer, 8, kCFStringEncodingASCII));
    CFRelease(number);
}

TEST(CFNumber, ConvertsAndTellsWhenAValueDoesNotFit) {
    const SInt32 values[] = {8080, -1, 70000, INT32_MIN};
    for (SInt32 value : values) {
        CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(CFGetTypeID(number), CFNumberGetTypeID());
        SInt32 wide = 0;
        EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt32Type, &wide));
        EXPECT_EQ(wide, value);
        SInt16 narrow = 0;
        // 70000 lies above 32767, so the narrow read returns false but still stores the low 16
        // bits, 70000 - 65536 = 4464. INT32_MIN likewise returns false and stores 0.
        const bool fits = value >= INT16_MIN && value <= INT16_MAX;
        EXPECT_EQ(CFNumberGetValue(number, kCFNumberSInt16Type, &narrow), fits) << value;
        EXPECT_EQ(narrow, static_cast<SInt16>(value)); // the low bits either way
        CFRelease(number);
    }
    // Widening has to keep the sign: the 16-bit -7 must read back as -7, not as 65529.
    const SInt16 small = -7;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt16Type, &small);
    SInt32 read = 0;
    EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt32Type, &read));
    EXPECT_EQ(read, -7);
    CFRelease(number);
    EXPECT_EQ(CFNumberCreate(kCFAllocatorDefault, static_cast<CFNumberType>(99), &small), nullptr);
}

// Collections retain what they hold and release it when they go; reading does not retain.
TEST(CFCollections, HoldReferencesUntilTheyGo) {
    // Each string starts with a count of 1, the caller's own reference; the counts checked below
    // build on that.
    CFStringRef a = Make("a");
    CFStringRef b = Make("b");
    const void* values[] = {a, b};
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFGetTypeID(array), CFArrayGetTypeID());
    EXPECT_EQ(CFArrayGetCount(array), 2);
    // This compares pointers: the array hands back the very object it was given, not a copy.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 1), b);
    // The valid indexes are 0 and 1; one past the end and a negative index both give null.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
    EXPECT_EQ(CFArrayGetValueAtIndex(array, -1), nullptr);
    EXPECT_EQ(CFGetRetainCount(a), 2);

    // A capacity of 0 does not prevent entries from being added. The callbacks make the dictionary
    // retain its keys and values and compare keys by content.
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    EXPECT_EQ(CFGetTypeID(dictionary), CFDictionaryGetTypeID());
    CFDictionarySetValue(dictionary, CFSTR("List"), array);
    CFDictionarySetValue(dictionary, a, b);
    // Replacing drops the reference to the old value: b goes from 3 (caller, array, value) back to
    // 2. The key a is already held and gains no second key reference.
    CFDictionarySetValue(dictionary, a, a); // an equal key replaces the value
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);
    CFStringRef sameText = Make("List"); // keys compare by text
    EXPECT_EQ(CFDictionaryGetValue(dictionary, sameText), array);
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("absent")), nullptr);
    EXPECT_EQ(CFGetRetainCount(b), 2);
    EXPECT_EQ(CFGetRetainCount(a), 4); // the caller, the array, the key and the value

    // The dictionary still holds the array under "List", so the array goes only with the
    // dictionary. Then a loses the array, key and value references, 4 - 3 = 1, and b loses the
    // array's, 2 - 1 = 1.
    CFRelease(array);
    CFRelease(dictionary);
    EXPECT_EQ(CFGetRetainCount(a), 1);
    EXPECT_EQ(CFGetRetainCount(b), 1);
    CFRelease(a);
    CFRelease(b);
    CFRelease(sameText);

    // With equal keys in one creation call the later pair wins, leaving a single entry.
    const void* keys[] = {CFSTR("k"), CFSTR("k")};
    const void* twice[] = {CFSTR("first"), CFSTR("second")};
    CFDictionaryRef made =
        CFDictionaryCreate(kCFAllocatorDefault, keys, twice, 2, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    EXPECT_EQ(CFDictionaryGetCount(made), 1);
    EXPECT_EQ(CFDictionaryGetValue(made, CFSTR("k")), CFSTR("second"));
    CFRelease(made);
}

TEST(CFBase, ConstantStringsAndNullAreLetBe) {
    // Equal constant text yields the same pointer, which is what lets other tests compare CFSTR
    // values with EXPECT_EQ.
    EXPECT_EQ(CFSTR("HTTPProxy"), CFSTR("HTTPProxy"));
    // Releasing a constant must not free it; the next line uses the same text again.
    CFRelease(CFSTR("HTTPProxy"));
    EXPECT_TRUE(CFEqual(CFSTR("HTTPProxy"), CFSTR("HTTPProxy")));
    CFRelease(nullptr);
    EXPECT_EQ(CFRetain(nullptr), nullptr);
    EXPECT_EQ(CFGetTypeID(nullptr), 0u);
    const SInt32 one = 1;
    CFNumberRef first = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    CFNumberRef second = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    // Two separately made objects are equal by value, while the number 1 and the text "1" differ
    // because their types do.
    EXPECT_TRUE(CFEqual(first, second));
    EXPECT_FALSE(CFEqual(first, CFSTR("1")));
    CFRelease(first);
    CFRelease(second);
}

} // namespace
