// The media archive natives of the URL layer (vessa/qel/url_archives.q): LOADARCHIVE
// compiles an archive's catalogue; the entry loaders copy one item to a disk file or into
// memory; URLARCHIVEDELETEDATA frees an item loaded into memory. The reading itself is
// archive_reader.cpp's.
//
// These natives raise (nothing goes to ERRORNUMBER): 12 when the archive or the disk file
// cannot be opened or memory cannot be had, LZO's own code for data that does not unpack,
// -1 for sizes the readers refuse before reading, kRuntimeFailure for an argument or an
// entry field of the wrong kind. What they opened or allocated goes on every way out; a
// disk file keeps the chunks unpacked before a failure.
//
// The archive is a standard I/O stream cFilePointer opened (a POINTER of kFileStreamKind);
// the loaders move its position and leave it open. An item in memory is a buffer of the
// handle table (fqRegisterBuffer, SIZE bytes and a zero byte after them), so
// KERNEL.LoadFileBuffer and cURLBuffer read it as they read a file loaded into memory.

#include <toolbox/files.h>
#include <toolbox/owned.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "archives/archive_reader.h"
#include "files/native_texts.h"
#include "host_stub.h"
#include "native_support.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/reports.h"
#include "qel/sends.h"
#include "urls/file_stream.h"

namespace {

using qel::Machine;
using qel::Value;
using vessa::selfOf;
using vessa::archives::ArchiveEntry;
using vessa::archives::WorkBuffer;

// Field id of object, which must carry tag.
Value fieldOf(Machine* machine, Value object, uint16_t id, int32_t tag) {
    Value value = qel::fqGetField(machine, object, id);
    if (value.tag != tag) fqJump(machine, qel::kRuntimeFailure);
    return value;
}

// What the loaders read of a catalogue entry (argument n): COMPRESSED, START, SIZE and, for
// a compressed item, the first COUNT lengths of CHUNKS. The entry is refused (-1) before
// anything is read from the archive when a size is out of bounds.
class EntryFields {
  public:
    EntryFields(Machine* machine, int n) {
        Value object = qel::fqArgument(machine, n, qel::kTagObject);
        compressed_ = fieldOf(machine, object, Q_COMPRESSED, qel::kTagBoolean).payload != 0;
        start_ = qel::integerOf(fieldOf(machine, object, Q_START, qel::kTagInteger));
        size_ = qel::integerOf(fieldOf(machine, object, Q_SIZE, qel::kTagInteger));
        if (compressed_) {
            Value count = qel::fqSendFor(machine, qel::kTagInteger, Q_COUNT,
                                         qel::fqGetField(machine, object, Q_CHUNKS));
            // The send may have moved the entry: read it and its CHUNKS again.
            object = qel::fqArgument(machine, n, qel::kTagObject);
            vessa::LockedVector chunks(machine, qel::fqGetField(machine, object, Q_CHUNKS));
            size_t used = std::min<size_t>(static_cast<size_t>(std::max(qel::integerOf(count), 0)),
                                           chunks.elements().size());
            chunks_.assign(chunks.elements().begin(),
                           chunks.elements().begin() + static_cast<ptrdiff_t>(used));
        }
        vessa::checkStatus(machine, vessa::archives::checkEntry(entry()));
    }
    ArchiveEntry entry() const { return {compressed_, start_, size_, chunks_}; }
    int32_t size() const { return size_; }

  private:
    bool compressed_ = false;
    int32_t start_ = 0;
    int32_t size_ = 0;
    std::vector<int32_t> chunks_;
};

// The archive stream of argument n.
std::FILE* archiveArgument(Machine* machine, int n) {
    return vessa::streamOf(machine, qel::fqArgument(machine, n, qel::kTagPointer));
}

// Frees the buffer a memory object's DATA holds (a null POINTER holds none) and forgets
// its id.
void freeData(Machine* machine, Value data) {
    if (data.payload == 0) return;
    void* block = fqLookupBuffer(machine, data.payload, nullptr);
    fqReleaseHandle(machine, data.payload, qel::kBufferHandleKind);
    std::free(block);
}

} // namespace

// LOADARCHIVE(path): the catalogue of the archive at path (a STRING below 1024 bytes),
// unpacked and compiled by KERNEL.LoadFileBuffer under the archive's path; answers what
// that answers. The unpacked text is freed once it returns, also when it raises.
QEL_NATIVE(cURLArchivesLoadArchive) {
    std::string path = vessa::textArgument(machine, 1);
    WorkBuffer text;
    {
        OwnedFile archive(std::fopen(path.c_str(), "rbe"));
        if (!archive) fqJump(machine, qel::kOutOfMemory);
        vessa::checkStatus(machine, vessa::archives::readCatalogue(archive.get(), text));
    }
    if (text.size() > INT32_MAX) fqJump(machine, qel::kOutOfMemory); // its length is an INTEGER
    auto length = static_cast<uint32_t>(text.size());
    uint32_t id = fqRegisterBuffer(machine, text.data(), length);
    qel::fqProtect(
        machine,
        [&] {
            Value kernel = qel::fqFetch(machine, Q_KERNEL);
            qel::fqAnswer(machine,
                          qel::fqSend(machine, Q_LOADFILEBUFFER, kernel,
                                      {vessa::argumentAt(machine, 1), qel::makeValue(qel::kTagPointer, id),
                                       qel::makeInteger(static_cast<int32_t>(length))}));
        },
        [&](int32_t code) {
            fqReleaseHandle(machine, id, qel::kBufferHandleKind);
            fqJump(machine, code);
        });
    fqReleaseHandle(machine, id, qel::kBufferHandleKind);
}

// URLARCHIVEDISKLOAD(-, archive, target, entry): the entry's item copied from the archive
// stream to a new file at target (replacing one there); sets PATH to target. A refused
// entry creates no file; a chunk that does not unpack leaves the ones before it written.
QEL_NATIVE(cURLArchiveDiskStuffURLArchiveDiskLoad) {
    EntryFields fields(machine, 4);
    std::FILE* archive = archiveArgument(machine, 2);
    OwnedFile out;
    {
        vessa::LockedString target(machine, qel::fqArgument(machine, 3, qel::kTagObject));
        out.reset(std::fopen(target.c_str(), "wbe"));
    }
    if (!out) fqJump(machine, qel::kOutOfMemory);
    int32_t copied = vessa::archives::copyEntryToFile(archive, fields.entry(), out.get());
    errno = 0;
    bool closed = std::fclose(out.release()) == 0;
    vessa::checkStatus(machine, copied);
    if (!closed) fqJump(machine, OSStatusFromErrno(errno != 0 ? errno : EIO));
    qel::fqPutField(machine, selfOf(machine), Q_PATH, qel::fqArgument(machine, 3, qel::kTagObject));
    fqPrint("-- Archive Load Disk\n");
    qel::fqAnswer(machine, gqVoid);
}

// URLARCHIVEMEMORYLOAD(-, archive, entry): the entry's item read from the archive stream
// into a new buffer: DATA and SIZE. The buffer held before goes once the new one is in
// place; a load that fails leaves DATA and SIZE as they were.
QEL_NATIVE(cURLArchiveMemoryStuffURLArchiveMemoryLoad) {
    EntryFields fields(machine, 3);
    std::FILE* archive = archiveArgument(machine, 2);
    // The buffer held now is checked before the load, so it can be freed after it.
    Value held = qel::fqGetField(machine, selfOf(machine), Q_DATA);
    if (held.tag == qel::kTagPointer && held.payload != 0) fqLookupBuffer(machine, held.payload, nullptr);
    WorkBuffer item;
    vessa::checkStatus(machine, vessa::archives::loadEntryIntoMemory(archive, fields.entry(), item));
    uint32_t id = fqRegisterBuffer(machine, item.data(), static_cast<uint32_t>(fields.size()));
    uint8_t* bytes = item.release();
    qel::fqProtect(
        machine,
        [&] {
            qel::fqPutField(machine, selfOf(machine), Q_DATA, qel::makeValue(qel::kTagPointer, id));
            qel::fqPutField(machine, selfOf(machine), Q_SIZE, qel::makeInteger(fields.size()));
        },
        [&](int32_t code) {
            fqReleaseHandle(machine, id, qel::kBufferHandleKind);
            std::free(bytes);
            fqJump(machine, code);
        });
    if (held.tag == qel::kTagPointer) freeData(machine, held);
    fqPrint("-- Archive Load Memory\n");
    qel::fqAnswer(machine, gqVoid);
}

// URLARCHIVEDELETEDATA: frees DATA (a POINTER; a null one holds nothing) and sets it to
// NONE.
QEL_NATIVE(cURLArchiveMemoryStuffURLArchiveDeleteData) {
    freeData(machine, fieldOf(machine, selfOf(machine), Q_DATA, qel::kTagPointer));
    qel::fqPutField(machine, selfOf(machine), Q_DATA, gqVoid);
    qel::fqAnswer(machine, gqVoid);
}
