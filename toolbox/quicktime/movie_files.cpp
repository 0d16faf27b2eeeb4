// Movie Toolbox: movies read from bytes, movie files and data forks, and stored into them.
#include "quicktime/movie_reader.h"
#include "quicktime/movie_writer.h"
#include "quicktime/playback.h"

#include <toolbox/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace toolbox::quicktime;

namespace {

// Reads the movie of a source and registers it.
OSErr MovieOfSource(const std::shared_ptr<SampleSource>& source, SInt64 start, bool atStartOnly, SInt16 flags,
                    Movie* theMovie) {
    // Owned here until RegisterMovie takes it over, so a failed read frees the half-built record
    // and leaves the caller's pointer untouched.
    auto movie = std::make_unique<MovieRecord>();
    movie->active = (flags & newMovieActive) != 0;
    if (OSErr result = ReadMovieFrom(source, start, atStartOnly, *movie); result != noErr)
        return SetMoviesResult(result);
    *theMovie = RegisterMovie(std::move(movie));
    return SetMoviesResult(noErr);
}

// A source reading the file of an open fork through a descriptor of its own.
OSErr SourceOfFork(SInt16 refNum, std::shared_ptr<SampleSource>& source) {
    int descriptor = -1;
    if (OSErr result = toolbox::files::DuplicateForkDescriptor(refNum, descriptor); result != noErr)
        return result;
    // The movie reads through this descriptor, not through refNum, so the fork can be closed while
    // the movie stays in use, as FlattenMovieData does.
    source = FileSource(descriptor);
    return noErr;
}

// Writes bytes to a fork at a position.
OSErr WriteAt(SInt16 refNum, SInt64 position, std::span<const unsigned char> bytes) {
    // Positions count from the start of the fork, so the fork's current mark plays no part.
    return FSWriteFork(refNum, fsFromStart, position, bytes.size(), bytes.data(), nullptr);
}

// Whether a descriptor and an open fork name the same file.
bool SameFile(int descriptor, SInt16 refNum) {
    int forkDescriptor = -1;
    // A negative descriptor matches nothing and is tested first, so no duplicate is made for it.
    if (descriptor < 0 || toolbox::files::DuplicateForkDescriptor(refNum, forkDescriptor) != noErr)
        return false;
    struct stat one {
    }, other{};
    // Device and inode number together identify a file, whatever path or descriptor it was opened
    // through.
    const bool same = fstat(descriptor, &one) == 0 && fstat(forkDescriptor, &other) == 0 &&
                      one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    close(forkDescriptor);
    return same;
}

// Whether every sample of the movie lies in the file of the fork.
bool DataLiesInFork(const MovieRecord& movie, SInt16 refNum) {
    // Decides in PutMovieIntoDataFork64 whether the atom alone is enough. One added run or one
    // source in another file makes it false; tracks without media or samples don't matter, so an
    // empty movie gives true.
    for (const auto& track : movie.tracks) {
        if (!track->hasMedia) continue;
        for (const SampleRun& run : track->media.samples)
            if (run.added) return false;
        if (!track->media.samples.empty() &&
            (track->media.source == nullptr || !SameFile(track->media.source->Descriptor(), refNum)))
            return false;
    }
    return true;
}

// Opens the file a location names with FSOpenFork.
OSErr OpenLocation(const FSSpec& location, SInt8 permission, SInt16& refNum) {
    // The location becomes a path, then a reference, then an open fork. The first failure is
    // returned, and refNum is set only on success.
    std::string path;
    if (OSErr result = toolbox::files::PathFromLocation(location, path); result != noErr) return result;
    FSRef reference;
    if (OSStatus status = toolbox::files::MakeRefFromPath(path, reference); status != noErr)
        return static_cast<OSErr>(status);
    HFSUniStr255 fork;
    FSGetDataForkName(&fork);
    FSIORefNum opened = 0;
    if (OSErr result = FSOpenFork(&reference, fork.length, fork.unicode, permission, &opened);
        result != noErr)
        return result;
    refNum = static_cast<SInt16>(opened);
    return noErr;
}

} // namespace

OSErr NewMovieFromDataRef(Movie* theMovie, SInt16 flags, SInt16* id, Handle dataRef, OSType dataRefType) {
    if (theMovie == nullptr) return SetMoviesResult(paramErr);
    *theMovie = nullptr;
    // Stays 0 even on success, unlike the resource id that NewMovieFromFile reports.
    if (id != nullptr) *id = 0;
    // A URL is handed over whole and never reaches ResolveDataRef, which has to supply the bytes
    // at once.
    if (dataRefType == URLDataHandlerDataRefType) return NewMovieFromURLDataRef(dataRef, flags, theMovie);
    std::span<const unsigned char> bytes;
    if (OSErr result = ResolveDataRef(dataRef, dataRefType, bytes); result != noErr)
        return SetMoviesResult(result);
    return MovieOfSource(MemorySource(bytes), 0, false, flags, theMovie);
}

OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission) {
    if (fileSpec == nullptr || resRefNum == nullptr) return SetMoviesResult(paramErr);
    *resRefNum = 0;
    // On failure the caller's number keeps the 0 stored just above.
    return SetMoviesResult(OpenLocation(*fileSpec, permission, *resRefNum));
}

OSErr CloseMovieFile(SInt16 resRefNum) {
    return SetMoviesResult(FSCloseFork(resRefNum));
}

OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, unsigned char* resName,
                       SInt16 newMovieFlags, Boolean* dataRefWasChanged) {
    if (theMovie == nullptr) return SetMoviesResult(paramErr);
    *theMovie = nullptr;
    // A Pascal string: a length byte of 0 makes the name empty.
    if (resName != nullptr) resName[0] = 0;
    if (dataRefWasChanged != nullptr) *dataRefWasChanged = false;
    std::shared_ptr<SampleSource> source;
    // The source has its own descriptor, so the caller still owns resRefNum and closes it with
    // CloseMovieFile.
    if (OSErr result = SourceOfFork(resRefNum, source); result != noErr) return SetMoviesResult(result);
    if (OSErr result = MovieOfSource(source, 0, false, newMovieFlags, theMovie); result != noErr)
        return result;
    // The same fixed id that AddMovieResource reports; it is set only when a movie was read.
    if (resId != nullptr) *resId = 1;
    return noErr;
}

OSErr NewMovieFromDataFork64(Movie* theMovie, SInt16 fRefNum, SInt64 fileOffset, SInt16 newMovieFlags,
                             Boolean* dataRefWasChanged) {
    if (theMovie == nullptr || fileOffset < 0) return SetMoviesResult(paramErr);
    *theMovie = nullptr;
    if (dataRefWasChanged != nullptr) *dataRefWasChanged = false;
    std::shared_ptr<SampleSource> source;
    if (OSErr result = SourceOfFork(fRefNum, source); result != noErr) return SetMoviesResult(result);
    // Passes true for atStartOnly, since the caller names the exact offset; NewMovieFromFile
    // passes 0 and false.
    return MovieOfSource(source, fileOffset, true, newMovieFlags, theMovie);
}

OSErr NewMovieFromDataFork(Movie* theMovie, SInt16 fRefNum, SInt32 fileOffset, SInt16 newMovieFlags,
                           Boolean* dataRefWasChanged) {
    return NewMovieFromDataFork64(theMovie, fRefNum, fileOffset, newMovieFlags, dataRefWasChanged);
}

OSErr CreateMovieFile(const FSSpec* fileSpec, OSType creator, SInt16 scriptTag, SInt32 createMovieFileFlags,
                      SInt16* resRefNum, Movie* newMovie) {
    if (fileSpec == nullptr || resRefNum == nullptr) return SetMoviesResult(paramErr);
    *resRefNum = 0;
    if (newMovie != nullptr) *newMovie = nullptr;
    OSErr created = FSpCreate(fileSpec, creator, MovieFileType, scriptTag);
    // An existing file is replaced only when the caller asked for it; otherwise dupFNErr is
    // returned and the file stays as it is.
    if (created == dupFNErr && (createMovieFileFlags & createMovieFileDeleteCurFile) != 0) {
        if (OSErr result = FSpDelete(fileSpec); result != noErr) return SetMoviesResult(result);
        created = FSpCreate(fileSpec, creator, MovieFileType, scriptTag);
    }
    if (created != noErr) return SetMoviesResult(created);
    if (OSErr result = OpenLocation(*fileSpec, kMovieFileReadWrite, *resRefNum); result != noErr)
        return SetMoviesResult(result);
    // The new movie is empty and isn't tied to the file; AddMovieResource stores it there later.
    if (newMovie != nullptr && (createMovieFileFlags & createMovieFileDontCreateMovie) == 0)
        *newMovie = NewMovie(newMovieActive);
    return SetMoviesResult(noErr);
}

OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16* resId, const unsigned char* resName) {
    (void)resName;
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return GetMoviesError();
    // Everything is read before the file changes: the movie may read from this very file.
    FlattenedMovie flattened;
    // Laid out for position 0 with the movie atom first, which the two writes below must match: an
    // atom of 1000 bytes puts the data at 1000.
    if (OSErr result = FlattenMovie(*movie, 0, true, flattened); result != noErr)
        return SetMoviesResult(result);
    // Emptied first, so nothing of a longer earlier content remains behind the new atoms.
    if (OSErr result = FSSetForkSize(resRefNum, fsFromStart, 0); result != noErr)
        return SetMoviesResult(result);
    if (OSErr result = WriteAt(resRefNum, 0, flattened.movieAtom); result != noErr)
        return SetMoviesResult(result);
    if (OSErr result =
            WriteAt(resRefNum, static_cast<SInt64>(flattened.movieAtom.size()), flattened.dataAtom);
        result != noErr)
        return SetMoviesResult(result);
    if (resId != nullptr) *resId = 1;
    return SetMoviesResult(noErr);
}

OSErr PutMovieIntoDataFork64(Movie theMovie, SInt16 fRefNum, SInt64 offset, SInt64 maxSize) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return GetMoviesError();
    if (offset < 0) return SetMoviesResult(paramErr);
    // When the samples are already in this file, only the movie atom is written and the data stays
    // where it is. Otherwise the atom and a copy of the data are written.
    if (DataLiesInFork(*movie, fRefNum)) {
        std::vector<unsigned char> atom;
        if (OSErr result = MovieAtomInPlace(*movie, atom); result != noErr) return SetMoviesResult(result);
        // Checked before the write, so an atom over the limit leaves the file unchanged.
        if (static_cast<SInt64>(atom.size()) > maxSize) return SetMoviesResult(movieTooLarge);
        return SetMoviesResult(WriteAt(fRefNum, offset, atom));
    }
    FlattenedMovie flattened;
    // The offset goes in because sample positions in a movie atom count from the start of the
    // file. With offset 4096 and an atom of 500 bytes, the data starts at 4596.
    if (OSErr result = FlattenMovie(*movie, offset, true, flattened); result != noErr)
        return SetMoviesResult(result);
    // The limit covers atom and data together and is tested before either is written.
    if (static_cast<SInt64>(flattened.movieAtom.size() + flattened.dataAtom.size()) > maxSize)
        return SetMoviesResult(movieTooLarge);
    if (OSErr result = WriteAt(fRefNum, offset, flattened.movieAtom); result != noErr)
        return SetMoviesResult(result);
    return SetMoviesResult(
        WriteAt(fRefNum, offset + static_cast<SInt64>(flattened.movieAtom.size()), flattened.dataAtom));
}

OSErr PutMovieIntoDataFork(Movie theMovie, SInt16 fRefNum, SInt32 offset, SInt32 maxSize) {
    // A negative maximum means no limit.
    return PutMovieIntoDataFork64(theMovie, fRefNum, offset, maxSize < 0 ? INT64_MAX : maxSize);
}

Movie FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec* theFile, OSType creator,
                       SInt16 scriptTag, SInt32 createMovieFileFlags) {
    (void)movieFlattenFlags;
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    if (theFile == nullptr) {
        SetMoviesResult(paramErr);
        return nullptr;
    }
    bool exists = false;
    std::string path;
    if (OSErr result = toolbox::files::PathFromLocation(*theFile, path); result != noErr) {
        SetMoviesResult(result);
        return nullptr;
    }
    struct stat status {};
    // Besides deciding whether to create the file, this picks the layout further down, so it has
    // to become false once the old file is deleted.
    exists = stat(path.c_str(), &status) == 0;
    if (exists && (createMovieFileFlags & createMovieFileDeleteCurFile) != 0) {
        if (OSErr result = FSpDelete(theFile); result != noErr) {
            SetMoviesResult(result);
            return nullptr;
        }
        exists = false;
    }
    if (!exists)
        if (OSErr result = FSpCreate(theFile, creator, MovieFileType, scriptTag); result != noErr) {
            SetMoviesResult(result);
            return nullptr;
        }
    SInt16 refNum = 0;
    if (OSErr result = OpenLocation(*theFile, kMovieFileReadWrite, refNum); result != noErr) {
        SetMoviesResult(result);
        return nullptr;
    }
    // A new file: the movie atom, then the data. An existing one: data, then movie atom,
    // after what the file holds.
    SInt64 start = 0;
    // A new file gives 0; in an existing one everything is written from its present end, so its
    // content stays.
    OSErr result = FSGetForkSize(refNum, &start);
    FlattenedMovie flattened;
    // The order asked for here has to agree with the order of the writes below, or the sample
    // positions in the atom would point at the wrong bytes.
    if (result == noErr) result = FlattenMovie(*movie, start, !exists, flattened);
    SInt64 movieAt = start;
    if (result == noErr && exists) {
        result = WriteAt(refNum, start, flattened.dataAtom);
        // Data comes first here, so the atom follows it: 5000 bytes appended to a file of 2000 put
        // the movie atom at 7000.
        movieAt = start + static_cast<SInt64>(flattened.dataAtom.size());
        if (result == noErr) result = WriteAt(refNum, movieAt, flattened.movieAtom);
    } else if (result == noErr) {
        result = WriteAt(refNum, start, flattened.movieAtom);
        if (result == noErr)
            result =
                WriteAt(refNum, start + static_cast<SInt64>(flattened.movieAtom.size()), flattened.dataAtom);
    }
    Movie copy = nullptr;
    std::shared_ptr<SampleSource> source;
    if (result == noErr) result = SourceOfFork(refNum, source);
    // The returned movie is read back from the file just written, exactly where its atom was put,
    // so it uses the new file and not the sources of theMovie.
    if (result == noErr) result = MovieOfSource(source, movieAt, true, newMovieActive, &copy);
    // Reached after success and failure alike once the fork is open; the copy goes on reading
    // through its own descriptor.
    FSCloseFork(refNum);
    // Reports the outcome of the whole run; the result of closing the fork isn't part of it.
    SetMoviesResult(result);
    return result == noErr ? copy : nullptr;
}
