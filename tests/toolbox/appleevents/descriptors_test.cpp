// Descriptors, lists, records and coercion.
#include "../resources/resource_fixture.h"
#include "appleevent_support.h"

#include <cstring>
#include <filesystem>

namespace {

using aetest::Owned;

// The Owned wrappers end the scope with a dispose of their own, so desc may be disposed in the
// middle of the test: it is then a null descriptor, which disposes again without error.
TEST(Descriptors, PlainDataCopiesInAndOut) {
    Owned desc;
    const char text[] = "hello";
    // The size counts bytes, not a C string: 5 leaves out the terminating zero of "hello".
    ASSERT_EQ(AECreateDesc(typeUTF8Text, text, 5, desc.get()), noErr);
    EXPECT_EQ(AEGetDescDataSize(desc.get()), 5);
    char out[8] = {};
    // A buffer smaller than the data is no error: 3 of the 5 bytes are copied. The zeros already
    // in out end the string for the comparison.
    EXPECT_EQ(AEGetDescData(desc.get(), out, 3), noErr);
    EXPECT_EQ(std::string(out), "hel");

    Owned copy;
    ASSERT_EQ(AEDuplicateDesc(desc.get(), copy.get()), noErr);
    // Different handles show that the copy has a body of its own, which is why its size still
    // reads 5 once desc is disposed.
    EXPECT_NE((*copy).dataHandle, (*desc).dataHandle);
    AEDisposeDesc(desc.get());
    EXPECT_EQ((*desc).descriptorType, typeNull);
    EXPECT_EQ(AEGetDescDataSize(copy.get()), 5);

    EXPECT_EQ(AECreateDesc(typeUTF8Text, nullptr, 4, desc.get()), paramErr);
    EXPECT_EQ(AECreateDesc(typeUTF8Text, text, -1, desc.get()), paramErr);
}

TEST(Descriptors, DisposedOrForgedBodiesAreRefused) {
    AEDesc desc;
    ASSERT_EQ(AECreateDesc(typeSInt32, "abcd", 4, &desc), noErr);
    AEDesc stale = desc; // a copy of the struct, not of the body
    EXPECT_EQ(AEDisposeDesc(&desc), noErr);
    // This call returns a size and has no way to report an error, so a dead body reads as 0; the
    // calls returning OSErr answer errAENotAEDesc.
    EXPECT_EQ(AEGetDescDataSize(&stale), 0);
    char out[4];
    EXPECT_EQ(AEGetDescData(&stale, out, 4), errAENotAEDesc);
    EXPECT_EQ(AEDisposeDesc(&stale), errAENotAEDesc);

    // The type is a proper list type and the handle points at real memory, so only the handle's
    // not being a known body can cause the refusal.
    long cell = 0;
    AEDesc forged{typeAEList, reinterpret_cast<AEDataStorage>(&cell)};
    long count = 0;
    EXPECT_EQ(AECountItems(&forged, &count), errAENotAEDesc);
    // A null descriptor is valid, unlike a forged one: disposing it succeeds, and counting its
    // items fails on the type instead.
    AEDesc null;
    AEInitializeDesc(&null);
    EXPECT_EQ(AEDisposeDesc(&null), noErr);
    EXPECT_EQ(AECountItems(&null, &count), errAEWrongDataType);
}

// Every descriptor handed out counts until it is disposed; copies put into a list are
// the list's own, so they add nothing.
TEST(Descriptors, LiveCountFollowsMadeAndDisposed) {
    // The checks are relative to this count, so descriptors still alive from elsewhere do not
    // disturb them.
    const std::size_t before = toolbox::appleevents::LiveDescriptorCount();
    AEDesc plain, list, copy;
    ASSERT_EQ(AECreateDesc(typeSInt32, "abcd", 4, &plain), noErr);
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    ASSERT_EQ(AEPutDesc(&list, 0, &plain), noErr);
    ASSERT_EQ(AEPutDesc(&list, 0, &plain), noErr);
    EXPECT_EQ(toolbox::appleevents::LiveDescriptorCount(), before + 2);
    // Getting an item hands out a new descriptor that the caller must dispose, hence the third
    // one.
    ASSERT_EQ(AEGetNthDesc(&list, 1, typeWildCard, nullptr, &copy), noErr);
    EXPECT_EQ(toolbox::appleevents::LiveDescriptorCount(), before + 3);
    // The loop goes through pointers so that the structs themselves become null; the second
    // dispose of plain below relies on that.
    for (AEDesc* desc : {&plain, &list, &copy})
        EXPECT_EQ(AEDisposeDesc(desc), noErr);
    EXPECT_EQ(toolbox::appleevents::LiveDescriptorCount(), before);
    // A second dispose of the same struct finds a null descriptor: nothing changes.
    EXPECT_EQ(AEDisposeDesc(&plain), noErr);
    EXPECT_EQ(toolbox::appleevents::LiveDescriptorCount(), before);
}

TEST(Lists, PutGetReplaceDeleteByIndex) {
    Owned list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, list.get()), noErr);
    EXPECT_EQ((*list).descriptorType, typeAEList);
    // Index 0 appends, giving 10, 20, 30.
    for (SInt32 value : {10, 20, 30})
        ASSERT_EQ(AEPutPtr(list.get(), 0, typeSInt32, &value, sizeof value), noErr);
    SInt32 replaced = 21;
    ASSERT_EQ(AEPutPtr(list.get(), 2, typeSInt32, &replaced, sizeof replaced), noErr);
    // An index one past the end appends too: 4 is accepted with three items. With four items 5
    // would be the last accepted index, so 6 is refused.
    SInt32 appended = 40;
    ASSERT_EQ(AEPutPtr(list.get(), 4, typeSInt32, &appended, sizeof appended), noErr);
    EXPECT_EQ(AEPutPtr(list.get(), 6, typeSInt32, &appended, sizeof appended), errAEIllegalIndex);
    // Deleting moves the later items down: 10, 21, 30, 40 becomes 21, 30, 40.
    ASSERT_EQ(AEDeleteItem(list.get(), 1), noErr);

    long count = 0;
    ASSERT_EQ(AECountItems(list.get(), &count), noErr);
    ASSERT_EQ(count, 3);
    const SInt32 expected[] = {21, 30, 40};
    for (long index = 1; index <= count; ++index) {
        SInt32 value = 0;
        AEKeyword keyword = 0;
        DescType type = 0;
        Size size = 0;
        ASSERT_EQ(AEGetNthPtr(list.get(), index, typeSInt32, &keyword, &type, &value, sizeof value, &size),
                  noErr);
        EXPECT_EQ(value, expected[index - 1]);
        // Items of a plain list have no keyword, so the wildcard is reported in its place.
        EXPECT_EQ(keyword, typeWildCard);
        EXPECT_EQ(type, typeSInt32);
        EXPECT_EQ(size, 4);
    }
    SInt32 value;
    // Three items are left, so 1 to 3 are valid. Index 0 means append only when putting; when
    // getting it is out of range.
    for (long index : {0L, -1L, 4L})
        EXPECT_EQ(AEGetNthPtr(list.get(), index, typeWildCard, nullptr, nullptr, &value, 4, nullptr),
                  errAEIllegalIndex)
            << index;
    EXPECT_EQ(AEPutKeyPtr(list.get(), keyDirectObject, typeSInt32, &value, 4), errAEWrongDataType);
}

TEST(Lists, NestedDescriptorsAreCopiesBothWays) {
    Owned inner, outer, got;
    AECreateList(nullptr, 0, false, inner.get());
    AECreateList(nullptr, 0, false, outer.get());
    SInt16 one = 1;
    AEPutPtr(inner.get(), 0, typeSInt16, &one, 2);
    ASSERT_EQ(AEPutDesc(outer.get(), 0, inner.get()), noErr);
    // The outer list now holds [1] and a copy of itself as it was before this put, [[1]].
    ASSERT_EQ(AEPutDesc(outer.get(), 0, outer.get()), noErr); // a list put into itself is copied first
    AEPutPtr(inner.get(), 0, typeSInt16, &one, 2);            // the copy inside does not change

    ASSERT_EQ(AEGetNthDesc(outer.get(), 1, typeWildCard, nullptr, got.get()), noErr);
    long count = 0;
    AECountItems(got.get(), &count);
    EXPECT_EQ(count, 1);
    AEPutPtr(got.get(), 0, typeSInt16, &one, 2); // nor does the list the copy came from
    Owned again, nested;
    // Item 2 was taken when outer had one item, so it counts 1. The list nested in it also counts
    // 1, though inner has since grown to two.
    AEGetNthDesc(outer.get(), 2, typeAEList, nullptr, again.get());
    AECountItems(again.get(), &count);
    EXPECT_EQ(count, 1);
    AEGetNthDesc(again.get(), 1, typeAEList, nullptr, nested.get());
    AECountItems(nested.get(), &count);
    EXPECT_EQ(count, 1);
}

TEST(Records, KeyedItemsReplaceAndMiss) {
    Owned record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, record.get()), noErr);
    EXPECT_EQ((*record).descriptorType, typeAERecord);
    SInt16 first = 1, second = 2;
    AEPutKeyPtr(record.get(), keyDeviceFlags, typeSInt16, &first, 2);
    AEPutKeyPtr(record.get(), keyDeviceRect, typeSInt16, &first, 2);
    // The key is already present, so its value is replaced: the record stays at two items and the
    // flags read 2.
    AEPutKeyPtr(record.get(), keyDeviceFlags, typeSInt16, &second, 2);
    long count = 0;
    AECountItems(record.get(), &count);
    EXPECT_EQ(count, 2);
    SInt16 value = 0;
    EXPECT_EQ(AEGetKeyPtr(record.get(), keyDeviceFlags, typeSInt16, nullptr, &value, 2, nullptr), noErr);
    EXPECT_EQ(value, 2);
    AEKeyword keyword = 0;
    // Records can be walked by index as well, and the keyword tells which item was found. The
    // replaced flags kept the first place, so the rect is still second.
    EXPECT_EQ(AEGetNthPtr(record.get(), 2, typeWildCard, &keyword, nullptr, &value, 2, nullptr), noErr);
    EXPECT_EQ(keyword, keyDeviceRect);
    EXPECT_EQ(AEGetKeyPtr(record.get(), keyAEUsing, typeWildCard, nullptr, &value, 2, nullptr),
              errAEDescNotFound);
    // A record takes no item without a key, the reverse of the plain list that refuses a keyed
    // put.
    EXPECT_EQ(AEPutPtr(record.get(), 0, typeSInt16, &value, 2), errAEWrongDataType);
}

TEST(Coercion, AliasesToFileReferencesAndItemsToLists) {
    resource_test::ScratchFolder folder;
    std::string file = folder.Write("show.xp", "x");
    FSRef ref;
    ASSERT_EQ(toolbox::files::MakeRefFromPath(file, ref), noErr);
    std::vector<unsigned char> alias;
    ASSERT_EQ(toolbox::files::MakeAliasBytes(ref, alias), noErr);
    Owned aliasDesc, asRef, asList, failed;
    ASSERT_EQ(AECreateDesc(typeAlias, alias.data(), static_cast<Size>(alias.size()), aliasDesc.get()), noErr);

    ASSERT_EQ(AECoerceDesc(aliasDesc.get(), typeFSRef, asRef.get()), noErr);
    FSRef out;
    ASSERT_EQ(AEGetDescData(asRef.get(), &out, sizeof out), noErr);
    // The reference yields a path with links resolved, so the expected path is made canonical
    // before comparing.
    EXPECT_EQ(aetest::PathOfRef(out), std::filesystem::canonical(file).string());

    // Coercing a single value to a list wraps it as the only item. That item is still an alias,
    // and getting it as a file reference coerces it on the way out.
    ASSERT_EQ(AECoerceDesc(aliasDesc.get(), typeAEList, asList.get()), noErr);
    long count = 0;
    AECountItems(asList.get(), &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(AEGetNthPtr(asList.get(), 1, typeFSRef, nullptr, nullptr, &out, sizeof out, nullptr), noErr);

    EXPECT_EQ(AECoerceDesc(aliasDesc.get(), typeSInt32, failed.get()), errAECoercionFail);
    // A list cannot be delivered as plain bytes into a buffer, so this fails on the type, although
    // the same alias coerces to a list descriptor above.
    EXPECT_EQ(AEGetNthPtr(asList.get(), 1, typeAEList, nullptr, nullptr, &out, sizeof out, nullptr),
              errAEWrongDataType);
    // Removal comes last because the coercions above need the file. The alias data is unchanged,
    // but resolving it now fails, and the file error comes through rather than errAECoercionFail.
    std::filesystem::remove(file);
    EXPECT_EQ(AECoerceDesc(aliasDesc.get(), typeFSRef, failed.get()), fnfErr);
}

} // namespace
