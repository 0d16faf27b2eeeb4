// The natives that make a controller element's record from a movie source (a data fork at
// an offset, a URL, bytes in memory) and the one that ends it.
//
// Each makes the movie with the stage's QuickTime offscreen current (the port is restored
// however it ends) and only then touches the element: an element that had a record loses
// it once the new movie exists (ended as DELETEDATA ends it), and a failure leaves
// CONTROLLERDATA as it was, with nothing made left behind.
#include <toolbox/components.h>
#include <toolbox/file_locations.h>
#include <toolbox/files.h>
#include <toolbox/gworld.h>
#include <toolbox/memory.h>
#include <toolbox/movie_playback.h>
#include <toolbox/owned.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "movies/controller_record.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace filmix::movies;

namespace {

using OwnedMovie = toolbox::Owned<Movie, DisposeMovie>;

// New movies are active and may go on loading after they are made.
constexpr SInt16 kNewMovieFlags = SInt16(newMovieActive) | SInt16(newMovieAsyncOK);

// Raises a failed making call's status.
void Check(qel::Machine* machine, OSErr status) {
    if (status != noErr) fqJump(machine, status);
}

// Gives self a new record for movie (and the bytes it reads, when it was made from
// memory): the old record ends first, the element joins gQTStuff's list and
// CONTROLLERDATA holds the new record's POINTER. A failure frees everything made here and
// takes the element off the list again.
void AdoptMovie(qel::Machine* machine, OwnedMovie movie, OwnedPointer bytes) {
    EndRecordOfSelf(machine);
    auto* record = reinterpret_cast<ControllerRecord*>(NewPtrClear(sizeof(ControllerRecord)));
    if (record == nullptr) fqJump(machine, qel::kOutOfMemory);
    record->movie = movie.release();
    record->bytes = bytes.release();
    bool listed = false;
    qel::fqProtect(
        machine,
        [&] {
            const qel::Value number =
                qel::fqSendFor(machine, qel::kTagInteger, Q_PUTCONTROLLER, qel::fqFetch(machine, Q_GQTSTUFF),
                               {vessa::selfOf(machine)});
            record->number = qel::integerOf(number);
            listed = true;
            vessa::storePointerField(machine, Q_CONTROLLERDATA, kControllerRecordKind, record);
        },
        [&](int32_t code) {
            if (listed)
                qel::fqProtect(
                    machine,
                    [&] {
                        qel::fqSend(machine, Q_REMOVECONTROLLER, qel::fqFetch(machine, Q_GQTSTUFF),
                                    {qel::makeInteger(record->number)});
                    },
                    [&](int32_t) { machine->error = 0; });
            FreeRecord(record);
            fqJump(machine, code);
        });
}

// The shared steps of the three making natives: source() makes the movie with the stage's
// QuickTime offscreen current.
template <typename Source> void MakeRecord(qel::Machine* machine, Source&& source) {
    RequireMainMachine(machine);
    SavedGWorld saved;
    SetGWorld(StageOffscreen(machine), nullptr);
    OwnedPointer bytes;
    OwnedMovie movie = source(bytes);
    AdoptMovie(machine, std::move(movie), std::move(bytes));
}

// The movie at a URL QuickTime's URL data handler reads (an http URL...).
OwnedMovie MovieFromURLText(qel::Machine* machine, const std::string& url) {
    OwnedHandle reference(NewHandle(Size(url.size() + 1)));
    if (reference == nullptr) fqJump(machine, qel::kOutOfMemory);
    std::memcpy(*reference, url.c_str(), url.size() + 1);
    Movie movie = nullptr;
    Check(machine,
          NewMovieFromDataRef(&movie, kNewMovieFlags, nullptr, reference.get(), URLDataHandlerDataRefType));
    return OwnedMovie(movie);
}

// The first movie of the movie file at path (opened read-only and closed again).
OwnedMovie MovieFromPath(qel::Machine* machine, const std::string& path) {
    FSRef ref;
    Check(machine, toolbox::files::MakeRefFromPath(path, ref));
    FSSpec location;
    Check(machine, toolbox::files::MakeLocationFromPath(path, location));
    SInt16 file = 0;
    Check(machine, OpenMovieFile(&location, &file, kMovieFileReadOnly));
    Movie movie = nullptr;
    const OSErr status = NewMovieFromFile(&movie, file, nullptr, nullptr, kNewMovieFlags, nullptr);
    CloseMovieFile(file);
    Check(machine, status);
    return OwnedMovie(movie);
}

// The movie importers tried for bytes the pointer data handler cannot read: those whose
// flags include each of these, in this order, and for each, whose manufacturer is each
// of these, in this order.
constexpr UInt32 kImporterFlags[] = {canMovieImportHandles, canMovieImportDataReferences};
constexpr OSType kImporterMakers[] = {MakeFourCharCode("vide"), MakeFourCharCode("soun")};

// Lets the importers read the bytes of reference into a new empty movie; the first import
// that succeeds ends the search. Raises the last import's error, or failure (the pointer
// data handler's) when no importer opened.
OwnedMovie ImportedMovie(qel::Machine* machine, Handle reference, OSErr failure) {
    OwnedMovie movie(NewMovie(kNewMovieFlags));
    if (movie == nullptr) fqJump(machine, qel::kOutOfMemory);
    OSErr last = failure;
    for (UInt32 flags : kImporterFlags) {
        for (OSType maker : kImporterMakers) {
            ComponentDescription looking{MovieImportType, 0, maker, flags, flags};
            for (Component c = FindNextComponent(nullptr, &looking); c != nullptr;
                 c = FindNextComponent(c, &looking)) {
                OwnedComponent importer(OpenComponent(c));
                if (importer == nullptr) continue;
                Track used = nullptr;
                TimeValue added = 0;
                SInt32 outFlags = 0;
                last = OSErr(MovieImportDataRef(importer.get(), reference, PointerDataHandlerSubType,
                                                movie.get(), nullptr, &used, 0, &added, 0, &outFlags));
                if (last == noErr) return movie;
            }
        }
    }
    fqJump(machine, last);
}

// A copy of the size bytes of buffer POINTER argument 1 (checked against the buffer's
// length), which the movie reads for as long as it lives.
OwnedPointer CopyOfBuffer(qel::Machine* machine, int32_t size) {
    const qel::Value data = qel::fqArgument(machine, 1, qel::kTagPointer);
    uint32_t length = 0;
    const void* source = fqLookupBuffer(machine, data.payload, &length);
    if (size < 0 || uint32_t(size) > length) fqJump(machine, qel::kRuntimeFailure);
    OwnedPointer copy(NewPtr(std::max<Size>(size, 1)));
    if (copy == nullptr) fqJump(machine, qel::kOutOfMemory);
    std::memcpy(copy.get(), source, std::size_t(size));
    return copy;
}

} // namespace

// CREATEDATAWITHMEDIADB(file reference number, offset): the movie whose movie atom lies at
// the offset of the open data fork (the movie reads its own duplicate of the file).
QEL_NATIVE(cQTControllerCreateDataWithMediaDB) {
    const SInt16 file = SInt16(vessa::integerArgument(machine, 1));
    const int32_t offset = vessa::integerArgument(machine, 2);
    vessa::answerNone(machine);
    MakeRecord(machine, [&](OwnedPointer&) {
        Movie movie = nullptr;
        Check(machine, NewMovieFromDataFork(&movie, file, offset, kNewMovieFlags, nullptr));
        return OwnedMovie(movie);
    });
}

// CREATEDATAWITHURL(url): a file URL's movie file (the answer is its path), or any other
// URL through the URL data handler (the answer is NONE).
QEL_NATIVE(cQTControllerCreateDataWithURL) {
    const qel::Value url = vessa::argumentAt(machine, 1);
    vessa::answerNone(machine);
    const qel::Value fileScheme = qel::fqFetch(machine, Q_OFILESCHEME);
    const bool isFile = qel::fqSendFor(machine, qel::kTagBoolean, Q_ACCEPT, fileScheme, {url}).payload != 0;
    if (!isFile) {
        const std::string text = vessa::stringArgument(machine, 1);
        MakeRecord(machine, [&](OwnedPointer&) { return MovieFromURLText(machine, text); });
        return;
    }
    const qel::Value path =
        qel::fqSend(machine, Q_URLTOPATH, qel::fqFetch(machine, Q_OURLTOOL), {vessa::argumentAt(machine, 1)});
    qel::fqAnswer(machine, path);
    const std::string text = vessa::stringText(machine, path);
    MakeRecord(machine, [&](OwnedPointer&) { return MovieFromPath(machine, text); });
    qel::fqAnswer(machine, machine->frame->slots[qel::kSlotResult]);
}

// CREATEDATABUFFERED(data, size): the movie held in the buffer's first size bytes, read
// from a copy of them: through the pointer data handler, else by the first movie importer
// that reads them.
QEL_NATIVE(cQTControllerCreateDataBuffered) {
    const int32_t size = vessa::integerArgument(machine, 2);
    vessa::answerNone(machine);
    MakeRecord(machine, [&](OwnedPointer& bytes) {
        bytes = CopyOfBuffer(machine, size);
        const PointerDataRefRecord pointer{bytes.get(), Size(size)};
        Handle made = nullptr;
        if (PtrToHand(&pointer, &made, sizeof pointer) != noErr || made == nullptr)
            fqJump(machine, qel::kOutOfMemory);
        OwnedHandle reference(made);
        Movie movie = nullptr;
        const OSErr status =
            NewMovieFromDataRef(&movie, kNewMovieFlags, nullptr, reference.get(), PointerDataHandlerSubType);
        if (status == noErr) return OwnedMovie(movie);
        return ImportedMovie(machine, reference.get(), status);
    });
}

// DELETEDATA: the record ends (see EndRecordOfSelf); nothing without one.
QEL_NATIVE(cQTControllerDeleteData) {
    RequireMainMachine(machine);
    vessa::answerNone(machine);
    EndRecordOfSelf(machine);
}
