// Descriptors: the registry of live bodies, plain descriptors, copies and coercion.
#include "appleevents/descriptor_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

// A descriptor's body is its value, allocated alone and listed in the registry.
struct OpaqueAEDataStorageType : toolbox::appleevents::Descriptor {
    explicit OpaqueAEDataStorageType(Descriptor value) : Descriptor(std::move(value)) {}
};

namespace toolbox::appleevents {

namespace {

// The live bodies; a body leaves it when disposed.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const OpaqueAEDataStorageType*> live;

    static Registry& Shared() {
        static Registry registry;
        return registry;
    }
    // Compares the pointer without dereferencing it, so a stale handle can be asked about. It
    // locks the mutex itself and must not be called with it held.
    bool IsLive(const OpaqueAEDataStorageType* body) {
        std::lock_guard lock(mutex);
        return live.count(body) != 0;
    }
};

} // namespace

// The value behind a descriptor, checked to be live.
OSErr BodyOf(const AEDesc* desc, Descriptor*& body) {
    // A null body with noErr means a null descriptor, so callers test the pointer as well as the
    // status. A null handle under a type other than typeNull is refused.
    body = nullptr;
    if (desc == nullptr) return paramErr;
    if (desc->dataHandle == nullptr)
        return desc->descriptorType == typeNull ? OSErr{noErr} : OSErr{errAENotAEDesc};
    if (!Registry::Shared().IsLive(desc->dataHandle)) return errAENotAEDesc;
    body = desc->dataHandle;
    // Writes to the shared body although desc is const: a changed descriptorType alters what
    // Coerce compares later, while shape and data stay as they were.
    body->type = desc->descriptorType;
    return noErr;
}

// A copy of the value behind a descriptor.
OSErr ValueOf(const AEDesc* desc, Descriptor& value) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(desc, body); status != noErr) return status;
    try {
        value = body ? *body : Descriptor{};
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// The value of a list, record or event.
OSErr ContainerOf(const AEDesc* desc, Descriptor*& body) {
    if (OSErr status = BodyOf(desc, body); status != noErr) return status;
    if (body == nullptr || body->shape == Shape::Plain) return errAEWrongDataType;
    return noErr;
}

// Makes a new live body holding value.
OSErr Adopt(Descriptor value, AEDesc* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    try {
        DescType type = value.type;
        // The unique_ptr owns the body until release: if the insert throws, the body is freed and
        // result is still the null descriptor set above. The body must be registered, as BodyOf
        // refuses a handle that is not listed.
        auto body = std::make_unique<OpaqueAEDataStorageType>(std::move(value));
        Registry& registry = Registry::Shared();
        std::lock_guard lock(registry.mutex);
        registry.live.insert(body.get());
        result->descriptorType = type;
        result->dataHandle = body.release();
        return noErr;
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// The value coerced to toType.
OSErr Coerce(const Descriptor& value, DescType toType, Descriptor& result) {
    try {
        // Compares types and not shapes, so a list or record passes through whole; CopyOut, which
        // needs plain data, checks the shape afterwards.
        if (toType == typeWildCard || toType == value.type) {
            result = value;
            return noErr;
        }
        if (value.shape == Shape::Plain && value.type == typeAlias && toType == typeFSRef) {
            FSRef ref;
            if (OSStatus status = files::ResolveAliasBytes(value.bytes, ref); status != noErr)
                return static_cast<OSErr>(status);
            return MakePlain(typeFSRef, &ref, sizeof ref, result);
        }
        // A value that is not a list becomes the single item of a new one. A record is wrapped
        // whole, not split into its entries.
        if (toType == typeAEList && value.shape != Shape::List) {
            Descriptor list{typeAEList, Shape::List, {}, {}, std::nullopt};
            list.entries.push_back(Entry{typeWildCard, value, false});
            result = std::move(list);
            return noErr;
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return errAECoercionFail;
}

// Coerces and copies plain data out.
OSErr CopyOut(const Descriptor& value, DescType desiredType, DescType* typeCode, void* data, Size maxSize,
              Size* actualSize) {
    // Null data with maxSize 0 is allowed, which lets a caller ask for the type and size alone.
    if (maxSize < 0 || (data == nullptr && maxSize > 0)) return paramErr;
    Descriptor coerced;
    if (OSErr status = Coerce(value, desiredType, coerced); status != noErr) return status;
    if (coerced.shape != Shape::Plain) return errAEWrongDataType;
    if (typeCode) *typeCode = coerced.type;
    if (actualSize) *actualSize = static_cast<Size>(coerced.bytes.size());
    // Truncation is not an error: with 10 bytes and a maxSize of 4, 4 bytes are copied, actualSize
    // is 10 and the status is noErr. Comparing the two sizes reveals it.
    std::size_t count = std::min(coerced.bytes.size(), static_cast<std::size_t>(maxSize));
    if (count > 0) std::memcpy(data, coerced.bytes.data(), count);
    return noErr;
}

// A plain value holding a copy of the data.
OSErr MakePlain(DescType type, const void* data, Size size, Descriptor& value) {
    // A negative size would make the byte range below run backwards. Null data with size 0 gives
    // an empty value.
    if (size < 0 || (data == nullptr && size > 0)) return paramErr;
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        value =
            Descriptor{type, Shape::Plain, std::vector<unsigned char>(bytes, bytes + size), {}, std::nullopt};
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Bodies in the registry.
std::size_t LiveDescriptorCount() {
    // Counts bodies, not values: items live inside their list's entries, so a list of three adds
    // 1.
    Registry& registry = Registry::Shared();
    std::lock_guard lock(registry.mutex);
    return registry.live.size();
}

} // namespace toolbox::appleevents

using namespace toolbox::appleevents;

// A null descriptor.
void AEInitializeDesc(AEDesc* desc) {
    if (desc == nullptr) return;
    desc->descriptorType = typeNull;
    desc->dataHandle = nullptr;
}

// A plain descriptor holding a copy of the data.
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    Descriptor value;
    if (OSErr status = MakePlain(type, data, size, value); status != noErr) return status;
    return Adopt(std::move(value), result);
}

// Releases a body and leaves a null descriptor.
OSErr AEDisposeDesc(AEDesc* desc) {
    if (desc == nullptr) return paramErr;
    OpaqueAEDataStorageType* body = desc->dataHandle;
    // Cleared before the registry check, so desc ends up null even when its body is refused.
    AEInitializeDesc(desc);
    if (body == nullptr) return noErr;
    Registry& registry = Registry::Shared();
    {
        std::lock_guard lock(registry.mutex);
        // The erase decides who deletes: when two AEDesc copies share a handle, the first disposal
        // removes it and the second finds nothing and stops before the delete.
        if (registry.live.erase(body) == 0) return errAENotAEDesc;
    }
    delete body;
    return noErr;
}

// A deep copy.
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
    if (result == nullptr) return paramErr;
    Descriptor value;
    if (OSErr status = ValueOf(desc, value); status != noErr) {
        AEInitializeDesc(result);
        return status;
    }
    // A null descriptor is duplicated as another null one, with no body registered. The handle
    // test sets apart a live body whose type is typeNull, which does get a copy of its own.
    if (value.type == typeNull && value.shape == Shape::Plain && desc->dataHandle == nullptr) {
        AEInitializeDesc(result);
        return noErr;
    }
    return Adopt(std::move(value), result);
}

// Size of a plain descriptor's data.
Size AEGetDescDataSize(const AEDesc* desc) {
    Descriptor* body = nullptr;
    // A 0 can mean a failure, a null descriptor or a container as well as empty data.
    if (BodyOf(desc, body) != noErr || body == nullptr || body->shape != Shape::Plain) return 0;
    return static_cast<Size>(body->bytes.size());
}

// Copies a plain descriptor's data.
OSErr AEGetDescData(const AEDesc* desc, void* data, Size maxSize) {
    Descriptor* body = nullptr;
    if (OSErr status = BodyOf(desc, body); status != noErr) return status;
    // A null descriptor succeeds and leaves data unwritten.
    if (body == nullptr) return noErr;
    if (body->shape != Shape::Plain) return errAEWrongDataType;
    return CopyOut(*body, typeWildCard, nullptr, data, maxSize, nullptr);
}

// A new descriptor of another type.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
    if (result == nullptr) return paramErr;
    AEInitializeDesc(result);
    Descriptor value, coerced;
    if (OSErr status = ValueOf(desc, value); status != noErr) return status;
    if (OSErr status = Coerce(value, toType, coerced); status != noErr) return status;
    return Adopt(std::move(coerced), result);
}
