// Movies made from bytes the way the sound engine makes them: movie data through
// NewMovieFromDataRef, sound files through the sound importer components.
#pragma once

#include <toolbox/components.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <vector>

namespace movie_support {

// A 'ptr ' data reference to bytes; owns its handle.
class PointerDataRef {
  public:
    explicit PointerDataRef(std::span<const unsigned char> bytes) {
        PointerDataRefRecord record{const_cast<unsigned char*>(bytes.data()),
                                    static_cast<Size>(bytes.size())};
        PtrToHand(&record, &handle_, sizeof record);
    }
    ~PointerDataRef() { DisposeHandle(handle_); }
    PointerDataRef(const PointerDataRef&) = delete;
    PointerDataRef& operator=(const PointerDataRef&) = delete;
    Handle handle() const { return handle_; }

  private:
    Handle handle_ = nullptr;
};

// A copy of bytes that ends right before an inaccessible page, so that any read past
// them faults, also in code built without sanitizers.
class GuardedBytes {
  public:
    explicit GuardedBytes(std::span<const unsigned char> bytes) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        dataPages_ = (bytes.size() + page - 1) / page * page;
        length_ = dataPages_ + page;
        void* mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = static_cast<unsigned char*>(mapped);
        mprotect(base_ + dataPages_, page, PROT_NONE);
        data_ = base_ + dataPages_ - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBytes() { munmap(base_, length_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    std::span<const unsigned char> span() const { return {data_, size_}; }

  private:
    unsigned char* base_ = nullptr;
    unsigned char* data_ = nullptr;
    std::size_t dataPages_ = 0, length_ = 0, size_ = 0;
};

// A movie from bytes: movie data first, else each sound importer that can import
// handles, then each that can import data references; null when none succeeds.
inline Movie MovieFromBytes(std::span<const unsigned char> bytes) {
    PointerDataRef reference(bytes);
    Movie movie = nullptr;
    if (NewMovieFromDataRef(&movie, newMovieActive, nullptr, reference.handle(), PointerDataHandlerSubType) ==
        noErr)
        return movie;
    movie = NewMovie(newMovieActive);
    for (UInt32 flag : {UInt32{canMovieImportHandles}, UInt32{canMovieImportDataReferences}}) {
        ComponentDescription looking{MovieImportType, 0, kSoundImporterManufacturer, flag, flag};
        for (Component found = FindNextComponent(nullptr, &looking); found != nullptr;
             found = FindNextComponent(found, &looking)) {
            ComponentInstance importer = OpenComponent(found);
            const ComponentResult result =
                MovieImportDataRef(importer, reference.handle(), PointerDataHandlerSubType, movie, nullptr,
                                   nullptr, 0, nullptr, 0, nullptr);
            CloseComponent(importer);
            if (result == noErr) return movie;
        }
    }
    DisposeMovie(movie);
    return nullptr;
}

// The first sound description of a track's media (a version 1 record; version 0 leaves
// the packet fields 0).
inline SoundDescriptionV1 SoundDescriptionOf(Track track) {
    SoundDescriptionV1 description;
    Handle handle = NewHandle(0);
    GetMediaSampleDescription(GetTrackMedia(track), 1, reinterpret_cast<SampleDescriptionHandle>(handle));
    std::memcpy(&description, *handle, std::min<std::size_t>(GetHandleSize(handle), sizeof description));
    DisposeHandle(handle);
    return description;
}

} // namespace movie_support
