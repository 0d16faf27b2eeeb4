// Lists and records: making them, counting, putting and getting items by index or keyword.
// Apple Events answer the same calls with their parameters; getting one marks it read.
#include "appleevents/descriptor_store.h"

#include <new>

namespace toolbox::appleevents {

// The entry of keyword in a record or event, or null.
Entry* FindKeyed(Descriptor& container, AEKeyword keyword) {
    for (Entry& entry : container.entries)
        if (entry.keyword == keyword) return &entry;
    return nullptr;
}

// Puts value under keyword, replacing an entry of that keyword.
void PutKeyed(Descriptor& container, AEKeyword keyword, Descriptor value) {
    if (Entry* entry = FindKeyed(container, keyword)) {
        entry->value = std::move(value);
        entry->read = false;
        return;
    }
    container.entries.push_back(Entry{keyword, std::move(value), false});
}

// Marks every parameter unread.
void MarkAllUnread(Descriptor& event) {
    for (Entry& entry : event.entries)
        entry.read = false;
}

namespace {

// The entry at a 1-based index, or null.
Entry* EntryAt(Descriptor& container, long index) {
    if (index < 1 || static_cast<std::size_t>(index) > container.entries.size()) return nullptr;
    return &container.entries[static_cast<std::size_t>(index - 1)];
}

// Puts value at index of a list: 0 or count + 1 appends, 1..count replaces.
OSErr PutAt(AEDescList* list, long index, Descriptor value) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(list, body); status != noErr) return status;
    if (body->shape != Shape::List) return errAEWrongDataType;
    try {
        std::size_t count = body->entries.size();
        if (index == 0 || static_cast<std::size_t>(index) == count + 1)
            body->entries.push_back(Entry{typeWildCard, std::move(value), false});
        else if (Entry* entry = EntryAt(*body, index))
            entry->value = std::move(value);
        else
            return errAEIllegalIndex;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Puts value under keyword of a record or event.
OSErr PutKey(AERecord* record, AEKeyword keyword, Descriptor value) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(record, body); status != noErr) return status;
    if (body->shape == Shape::List) return errAEWrongDataType;
    try {
        PutKeyed(*body, keyword, std::move(value));
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// The entry at index of any container, marked read.
OSErr GetAt(const AEDescList* list, long index, Entry*& entry) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(list, body); status != noErr) return status;
    entry = EntryAt(*body, index);
    if (entry == nullptr) return errAEIllegalIndex;
    entry->read = true;
    return noErr;
}

// The entry of keyword of a record or event, marked read.
OSErr GetKey(const AERecord* record, AEKeyword keyword, Entry*& entry) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(record, body); status != noErr) return status;
    if (body->shape == Shape::List) return errAEWrongDataType;
    entry = FindKeyed(*body, keyword);
    if (entry == nullptr) return errAEDescNotFound;
    entry->read = true;
    return noErr;
}

// Coerces an entry's value into a new descriptor.
OSErr CoerceInto(const Entry& entry, DescType desiredType, AEDesc* result) {
    Descriptor coerced;
    if (OSErr status = Coerce(entry.value, desiredType, coerced); status != noErr) return status;
    return Adopt(std::move(coerced), result);
}

} // namespace

} // namespace toolbox::appleevents

using namespace toolbox::appleevents;

// An empty list or record.
OSErr AECreateList(const void* /*factoringPtr*/, Size /*factoredSize*/, Boolean isRecord,
                   AEDescList* result) {
    Descriptor value;
    value.type = isRecord ? typeAERecord : typeAEList;
    value.shape = isRecord ? Shape::Record : Shape::List;
    return Adopt(std::move(value), result);
}

// Items of a list or record, parameters of an event.
OSErr AECountItems(const AEDescList* list, long* count) {
    if (count == nullptr) return paramErr;
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(list, body); status != noErr) return status;
    *count = static_cast<long>(body->entries.size());
    return noErr;
}

// Puts a copy of a descriptor into a list.
OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
    Descriptor value;
    if (OSErr status = ValueOf(desc, value); status != noErr) return status;
    return PutAt(list, index, std::move(value));
}

// Puts plain data into a list.
OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size) {
    Descriptor value;
    if (OSErr status = MakePlain(type, data, size, value); status != noErr) return status;
    return PutAt(list, index, std::move(value));
}

// Gets item index as a new descriptor.
OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                   AEDesc* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    Entry* entry = nullptr;
    if (OSErr status = GetAt(list, index, entry); status != noErr) return status;
    if (keyword) *keyword = entry->keyword;
    return CoerceInto(*entry, desiredType, result);
}

// Gets item index's data.
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* typeCode, void* data, Size maxSize, Size* actualSize) {
    Entry* entry = nullptr;
    if (OSErr status = GetAt(list, index, entry); status != noErr) return status;
    if (keyword) *keyword = entry->keyword;
    return CopyOut(entry->value, desiredType, typeCode, data, maxSize, actualSize);
}

// Removes item index.
OSErr AEDeleteItem(AEDescList* list, long index) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(list, body); status != noErr) return status;
    if (index < 1 || static_cast<std::size_t>(index) > body->entries.size()) return errAEIllegalIndex;
    body->entries.erase(body->entries.begin() + (index - 1));
    return noErr;
}

// Puts a copy of a descriptor under a keyword.
OSErr AEPutKeyDesc(AERecord* record, AEKeyword keyword, const AEDesc* desc) {
    Descriptor value;
    if (OSErr status = ValueOf(desc, value); status != noErr) return status;
    return PutKey(record, keyword, std::move(value));
}

// Puts plain data under a keyword.
OSErr AEPutKeyPtr(AERecord* record, AEKeyword keyword, DescType type, const void* data, Size size) {
    Descriptor value;
    if (OSErr status = MakePlain(type, data, size, value); status != noErr) return status;
    return PutKey(record, keyword, std::move(value));
}

// Gets the item of a keyword as a new descriptor.
OSErr AEGetKeyDesc(const AERecord* record, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    Entry* entry = nullptr;
    if (OSErr status = GetKey(record, keyword, entry); status != noErr) return status;
    return CoerceInto(*entry, desiredType, result);
}

// Gets the data of a keyword's item.
OSErr AEGetKeyPtr(const AERecord* record, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                  void* data, Size maxSize, Size* actualSize) {
    Entry* entry = nullptr;
    if (OSErr status = GetKey(record, keyword, entry); status != noErr) return status;
    return CopyOut(entry->value, desiredType, typeCode, data, maxSize, actualSize);
}

// Parameters of an Apple Event are its keyed items.
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc) {
    return AEPutKeyDesc(event, keyword, desc);
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size) {
    return AEPutKeyPtr(event, keyword, type, data, size);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result) {
    return AEGetKeyDesc(event, keyword, desiredType, result);
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* typeCode,
                    void* data, Size maxSize, Size* actualSize) {
    return AEGetKeyPtr(event, keyword, desiredType, typeCode, data, maxSize, actualSize);
}

// Removes a parameter.
OSErr AEDeleteParam(AppleEvent* event, AEKeyword keyword) {
    Descriptor* body = nullptr;
    if (OSErr status = ContainerOf(event, body); status != noErr) return status;
    if (body->shape == Shape::List) return errAEWrongDataType;
    for (auto entry = body->entries.begin(); entry != body->entries.end(); ++entry) {
        if (entry->keyword == keyword) {
            body->entries.erase(entry);
            return noErr;
        }
    }
    return errAEDescNotFound;
}
