// Forks: data forks opened by reference and read or written by position.
//
// An open fork is an entry of a process-wide table; its refnum is the entry's index + 1.
// Entries are shared pointers, so a fork closed by one thread while another still reads
// it keeps its descriptor until that read ends. The mark (the current position) is ours,
// not the descriptor's: every transfer states its position (pread, pwrite), except on a
// pipe, which is read and written in sequence whatever the mode says.
//
// The no-cache mode drops transferred bytes from the page cache a window at a time
// (kCacheWindow), not block by block, so a copy in small blocks pays a few system calls
// per window: reads are dropped at once (posix_fadvise DONTNEED); written pages are
// dirty, so a full window is handed to write-back (sync_file_range) and the window before
// it, written back meanwhile, is waited for and then dropped.
#include <toolbox/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr SInt64 kCacheWindow = 4 << 20;
constexpr std::size_t kMostForks = 32767; // refnums are positive SInt16s

// A contiguous run of bytes moved in no-cache mode and not yet let go of.
struct CacheRun {
    SInt64 start = 0;
    SInt64 end = 0;
    bool empty() const { return end <= start; }
};

// One open fork. `mutex` serialises its transfers and guards every field but descriptor.
//
// The page cache holds a file in folios of up to a few megabytes, and a drop lets go
// only of the folios its range covers whole; so each drop reaches back to the start of
// the window dropped before it in the same run of transfers (the floor), and a folio
// that straddles two windows goes with the second.
struct Fork {
    int descriptor = -1;
    SInt8 permissions = 0;
    bool seekable = true; // false for a pipe: transfers go in sequence
    std::mutex mutex;
    SInt64 mark = 0;
    CacheRun readRun;       // read, not yet dropped
    SInt64 readFloor = -1;  // start of the window dropped last, or -1
    CacheRun writeRun;      // written, not yet handed to write-back
    CacheRun writtenBack;   // handed to write-back, to be waited for and dropped
    SInt64 writeFloor = -1; // start of the written window dropped last, or -1

    ~Fork() {
        if (descriptor < 0) return;
        DropReadRun();
        FlushWrites(true);
        close(descriptor);
    }

    // Drops [floor or run start, run end) from the cache; the run's start is the next floor.
    void Drop(const CacheRun& run, SInt64& floor) {
        SInt64 from = floor >= 0 && floor < run.start ? floor : run.start;
        posix_fadvise(descriptor, from, run.end - from, POSIX_FADV_DONTNEED);
        floor = run.start;
    }
    // Drops the bytes read so far.
    void DropReadRun() {
        if (!readRun.empty()) Drop(readRun, readFloor);
        readRun = {};
    }
    // Hands the written window to write-back; the previous one is waited for and dropped.
    // On closing the last window is handed over but not waited for: waiting would make
    // closing as slow as a full flush.
    void FlushWrites(bool closing) {
        if (!writtenBack.empty()) {
            sync_file_range(descriptor, writtenBack.start, writtenBack.end - writtenBack.start,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            Drop(writtenBack, writeFloor);
        }
        writtenBack = {};
        if (writeRun.empty()) return;
        sync_file_range(descriptor, writeRun.start, writeRun.end - writeRun.start, SYNC_FILE_RANGE_WRITE);
        if (!closing) writtenBack = writeRun;
        writeRun = {};
    }
    // Notes bytes [start, end) moved without caching; a full window is let go. A transfer
    // elsewhere than where the run ended lets the run go and starts a new one.
    void NoteUncached(bool reading, SInt64 start, SInt64 end) {
        if (!seekable || end <= start) return;
        CacheRun& run = reading ? readRun : writeRun;
        if (!run.empty() && run.end != start) {
            if (reading) {
                DropReadRun();
                readFloor = -1;
            } else {
                FlushWrites(false);
                FlushWrites(false);
                writeFloor = -1;
            }
        }
        if (run.empty()) run.start = start;
        run.end = end;
        if (run.end - run.start >= kCacheWindow) reading ? DropReadRun() : FlushWrites(false);
    }
};

struct ForkTable {
    std::mutex mutex;
    std::vector<std::shared_ptr<Fork>> forks; // refnum - 1 -> fork, null when free

    static ForkTable& Shared() {
        static ForkTable table;
        return table;
    }
};

// The open fork of a refnum, or null.
std::shared_ptr<Fork> ForkOf(FSIORefNum refNum) {
    ForkTable& table = ForkTable::Shared();
    std::lock_guard lock(table.mutex);
    if (refNum <= 0 || static_cast<std::size_t>(refNum) > table.forks.size()) return nullptr;
    return table.forks[refNum - 1];
}

// Enters a fork in the table; 0 when the table is full.
FSIORefNum Enter(std::shared_ptr<Fork> fork) {
    ForkTable& table = ForkTable::Shared();
    std::lock_guard lock(table.mutex);
    for (std::size_t index = 0; index < table.forks.size(); ++index) {
        if (!table.forks[index]) {
            table.forks[index] = std::move(fork);
            return static_cast<FSIORefNum>(index + 1);
        }
    }
    if (table.forks.size() >= kMostForks) return 0;
    table.forks.push_back(std::move(fork));
    return static_cast<FSIORefNum>(table.forks.size());
}

// The fork's length. Call with the fork's mutex held.
OSErr SizeOf(const Fork& fork, SInt64& size) {
    struct stat status;
    if (fstat(fork.descriptor, &status) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    size = status.st_size;
    return noErr;
}

// The position a mode and offset give. Call with the fork's mutex held.
OSErr PositionOf(const Fork& fork, UInt16 positionMode, SInt64 offset, SInt64& position) {
    switch (positionMode & 0x03) {
    case fsAtMark:
        position = fork.mark;
        return noErr;
    case fsFromStart:
        position = offset;
        break;
    case fsFromLEOF: {
        SInt64 size = 0;
        if (OSErr status = SizeOf(fork, size); status != noErr) return status;
        position = size + offset;
        break;
    }
    default:
        position = fork.mark + offset;
        break;
    }
    return position < 0 ? OSErr{posErr} : OSErr{noErr};
}

// Moves up to count bytes at position; answers the bytes moved and the status (eofErr
// when a read meets the end). Call with the fork's mutex held.
OSErr Transfer(Fork& fork, bool reading, SInt64 position, ByteCount count, char* bytes, ByteCount& moved) {
    moved = 0;
    while (moved < count) {
        ssize_t done;
        if (fork.seekable)
            done = reading ? pread(fork.descriptor, bytes + moved, count - moved, position + moved)
                           : pwrite(fork.descriptor, bytes + moved, count - moved, position + moved);
        else
            done = reading ? read(fork.descriptor, bytes + moved, count - moved)
                           : write(fork.descriptor, bytes + moved, count - moved);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
        if (done == 0) return reading ? OSErr{eofErr} : OSErr{ioErr};
        moved += static_cast<ByteCount>(done);
    }
    return noErr;
}

// The shared body of FSReadFork and FSWriteFork.
OSErr Move(FSIORefNum refNum, bool reading, UInt16 positionMode, SInt64 offset, ByteCount count, char* bytes,
           ByteCount* actualCount) {
    if (actualCount != nullptr) *actualCount = 0;
    if ((positionMode & ~(0x03 | noCacheMask)) != 0) return errFSBadPosMode;
    std::shared_ptr<Fork> fork = ForkOf(refNum);
    if (!fork) return rfNumErr;
    if (!(fork->permissions & (reading ? fsRdPerm : fsWrPerm))) return wrPermErr;
    if (bytes == nullptr && count > 0) return paramErr;
    std::lock_guard lock(fork->mutex);
    SInt64 position = 0;
    if (OSErr status = PositionOf(*fork, positionMode, offset, position); status != noErr) return status;
    ByteCount moved = 0;
    OSErr status = Transfer(*fork, reading, position, count, bytes, moved);
    fork->mark = position + static_cast<SInt64>(moved);
    if (positionMode & noCacheMask) fork->NoteUncached(reading, position, fork->mark);
    if (actualCount != nullptr) *actualCount = moved;
    return status;
}

} // namespace

// The data fork's name is empty.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
    if (dataForkName == nullptr) return paramErr;
    dataForkName->length = 0;
    return noErr;
}

// Opens the data fork of the referenced file.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* /*forkName*/,
                 SInt8 permissions, FSIORefNum* forkRefNum) {
    if (ref == nullptr || forkRefNum == nullptr || permissions < fsRdPerm || permissions > fsRdWrPerm)
        return paramErr;
    *forkRefNum = 0;
    if (forkNameLength != 0) return errFSForkNotFound;
    try {
        std::string path;
        if (OSStatus status = toolbox::files::PathFromRef(*ref, path); status != noErr)
            return static_cast<OSErr>(status);
        auto fork = std::make_shared<Fork>(); // closes the descriptor on every way out
        int flags = permissions == fsRdPerm ? O_RDONLY : permissions == fsWrPerm ? O_WRONLY : O_RDWR;
        do {
            fork->descriptor = open(path.c_str(), flags | O_CLOEXEC);
        } while (fork->descriptor < 0 && errno == EINTR);
        if (fork->descriptor < 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
        fork->permissions = permissions;
        struct stat status;
        if (fstat(fork->descriptor, &status) != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
        if (S_ISDIR(status.st_mode)) return notAFileErr;
        fork->seekable = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
        *forkRefNum = Enter(std::move(fork));
        return *forkRefNum != 0 ? OSErr{noErr} : OSErr{tmfoErr};
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
}

// Closes a fork: its refnum is free again at once.
OSErr FSCloseFork(FSIORefNum forkRefNum) {
    std::shared_ptr<Fork> fork;
    {
        ForkTable& table = ForkTable::Shared();
        std::lock_guard lock(table.mutex);
        if (forkRefNum <= 0 || static_cast<std::size_t>(forkRefNum) > table.forks.size()) return rfNumErr;
        fork = std::move(table.forks[forkRefNum - 1]);
    }
    return fork ? OSErr{noErr} : OSErr{rfNumErr};
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize) {
    if (forkSize == nullptr) return paramErr;
    std::shared_ptr<Fork> fork = ForkOf(forkRefNum);
    if (!fork) return rfNumErr;
    std::lock_guard lock(fork->mutex);
    return SizeOf(*fork, *forkSize);
}

// Grows by reserving the space (fallocate), or by extending the file where the file
// system cannot reserve; shrinks by truncating.
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    std::shared_ptr<Fork> fork = ForkOf(forkRefNum);
    if (!fork) return rfNumErr;
    if (!(fork->permissions & fsWrPerm)) return wrPermErr;
    std::lock_guard lock(fork->mutex);
    SInt64 size = 0, wanted = 0;
    if (OSErr status = SizeOf(*fork, size); status != noErr) return status;
    if (OSErr status = PositionOf(*fork, positionMode, positionOffset, wanted); status != noErr)
        return status;
    int result = -1;
    if (wanted > size) {
        result = fallocate(fork->descriptor, 0, 0, wanted);
        if (result != 0 && (errno == EOPNOTSUPP || errno == ENOSYS))
            result = ftruncate(fork->descriptor, wanted);
    } else {
        result = ftruncate(fork->descriptor, wanted);
    }
    if (result != 0) return static_cast<OSErr>(OSStatusFromErrno(errno));
    if (fork->mark > wanted) fork->mark = wanted;
    return noErr;
}

// Moves the mark; a position past the end gives eofErr and leaves the mark.
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    std::shared_ptr<Fork> fork = ForkOf(forkRefNum);
    if (!fork) return rfNumErr;
    std::lock_guard lock(fork->mutex);
    SInt64 size = 0, position = 0;
    if (OSErr status = SizeOf(*fork, size); status != noErr) return status;
    if (OSErr status = PositionOf(*fork, positionMode, positionOffset, position); status != noErr)
        return status;
    if (fork->seekable && position > size) return eofErr;
    fork->mark = position;
    return noErr;
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
    return Move(forkRefNum, true, positionMode, positionOffset, requestCount, static_cast<char*>(buffer),
                actualCount);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
    return Move(forkRefNum, false, positionMode, positionOffset, requestCount,
                const_cast<char*>(static_cast<const char*>(buffer)), actualCount);
}

namespace toolbox::files {

// A duplicate of the fork's descriptor (close-on-exec), for a reader that outlives it.
OSErr DuplicateForkDescriptor(FSIORefNum forkRefNum, int& descriptor) {
    std::shared_ptr<Fork> fork = ForkOf(forkRefNum);
    if (!fork) return rfNumErr;
    descriptor = fcntl(fork->descriptor, F_DUPFD_CLOEXEC, 0);
    return descriptor >= 0 ? OSErr{noErr} : static_cast<OSErr>(OSStatusFromErrno(errno));
}

} // namespace toolbox::files
