// The movie reader: atoms walked with their sizes checked, the movie and track headers,
// media, sample tables, user data and references read into records.
#include "quicktime/movie_reader.h"

#include "quicktime/sample_descriptions.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace toolbox::quicktime {

namespace {

// Finds the movie atom in a sample source or a byte buffer and turns it into a MovieRecord, with
// each track's media flattened into runs of like samples. Control goes down the atom tree: each
// reader splits its body into child atoms, picks the ones it knows by type and hands their bodies
// on, and the first error code ends the whole read. Atoms are views into the buffer, so anything
// kept is copied into the records before that buffer goes away. Within a media the order matters:
// its type must be known before its sample descriptions are read, and the descriptions before the
// runs are built. The functions at the end answer questions about media types from fixed lists.
constexpr OSType Code(const char (&text)[5]) {
    // The array bound of 5 makes the compiler accept only four-character literals; the length 4
    // leaves their closing null out of the code.
    return MakeFourCharCode(std::string_view(text, 4));
}

// One atom: its type and its contents (after the header).
struct Atom {
    OSType type = 0;
    // A view, not a copy: it stays valid only as long as the buffer that ChildrenOf was given.
    std::span<const unsigned char> body;
};

// The atoms inside bytes, in order; false when one of them does not fit. An atom whose
// size is 0 runs to the end; a size of 1 is followed by a 64-bit size. A run of fewer
// than 8 bytes left at the end (the 4-byte terminator old user data carries) ends the
// list.
bool ChildrenOf(std::span<const unsigned char> bytes, std::vector<Atom>& atoms) {
    std::size_t offset = 0;
    // offset never passes bytes.size(), because each size is checked against the bytes left before
    // it is added, so the unsigned subtraction cannot wrap. Every accepted atom moves offset by at
    // least 8, so the loop ends.
    while (bytes.size() - offset >= 8) {
        UInt64 size = ReadBigEndian32(bytes.data() + offset);
        const OSType type = ReadBigEndian32(bytes.data() + offset + 4);
        std::size_t header = 8;
        if (size == 1) {
            if (bytes.size() - offset < 16) return false;
            size = (UInt64{ReadBigEndian32(bytes.data() + offset + 8)} << 32) |
                   ReadBigEndian32(bytes.data() + offset + 12);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - offset;
        }
        // The size counts the header too. A size of 8 is an atom with an empty body, while 4 would
        // make the subtraction below wrap, and with the long header anything under 16 is refused.
        // Comparing with the bytes left, instead of adding size to offset, keeps a huge 64-bit
        // size from overflowing the sum.
        if (size < header || size > bytes.size() - offset) return false;
        atoms.push_back(Atom{type, bytes.subspan(offset + header, static_cast<std::size_t>(size) - header)});
        offset += static_cast<std::size_t>(size);
    }
    return true;
}

// The first child of a type, or an empty atom (type 0).
Atom ChildOf(const std::vector<Atom>& atoms, OSType type) {
    // When a type occurs twice the first one wins. Callers test type against 0, not the body for
    // emptiness, because an atom that is present may have an empty body.
    for (const Atom& atom : atoms)
        if (atom.type == type) return atom;
    return {};
}

// Reads the parts of one movie atom; fails with the first fault found.
class MovieAtomReader {
  public:
    explicit MovieAtomReader(MovieRecord& movie) : movie_(movie) {}

    // depth is 0 for an atom that came from the file and 1 for one that was inflated. Fields go
    // straight into the caller's record as they are read, so after a failure that record may be
    // partly filled.
    OSErr ReadMovie(std::span<const unsigned char> body, int depth) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        if (Atom compressed = ChildOf(atoms, Code("cmov")); compressed.type != 0) {
            if (depth > 0) return badFileFormat; // a compressed atom inside a compressed one
            return ReadCompressed(compressed.body);
        }
        // The header is looked up before the loop, so it is read ahead of the tracks wherever it
        // stands among the children.
        Atom header = ChildOf(atoms, Code("mvhd"));
        if (header.type == 0 || !ReadMovieHeader(header.body)) return badFileFormat;
        // Children of other types are passed over without an error. Several 'udta' atoms would all
        // add their items to the same list.
        for (const Atom& atom : atoms) {
            OSErr result = noErr;
            if (atom.type == Code("trak"))
                result = ReadTrack(atom.body);
            else if (atom.type == Code("udta"))
                result = ReadUserData(atom.body, movie_.userData);
            if (result != noErr) return result;
        }
        return noErr;
    }

  private:
    // 'cmov': 'dcom' names the method (only 'zlib'), 'cmvd' holds the inflated size and
    // the stream, which must inflate to exactly one movie atom.
    OSErr ReadCompressed(std::span<const unsigned char> body) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        const Atom method = ChildOf(atoms, Code("dcom"));
        const Atom data = ChildOf(atoms, Code("cmvd"));
        UInt32 methodCode = 0, inflatedSize = 0;
        // The order of the tests matters: methodCode and inflatedSize are looked at only after
        // their reads succeeded. The limit on inflatedSize is checked before the buffer is
        // allocated, so a few bytes in the file cannot ask for an arbitrarily large block.
        if (!ReadBigEndian32At(method.body, 0, methodCode) || methodCode != Code("zlib") ||
            !ReadBigEndian32At(data.body, 0, inflatedSize) || inflatedSize < 8 ||
            inflatedSize > kMostMovieAtomBytes)
            return badFileFormat;
        std::vector<unsigned char> inflated(inflatedSize);
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK) return memFullErr;
        const std::span<const unsigned char> input = data.body.subspan(4);
        // zlib's next_in is commonly declared without const although inflate only reads from it,
        // hence the cast.
        stream.next_in = const_cast<unsigned char*>(input.data());
        // zlib counts its input in a uInt, so a longer span is clamped here rather than cut off by
        // the cast.
        stream.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT32_MAX));
        stream.next_out = inflated.data();
        stream.avail_out = inflatedSize;
        const int status = inflate(&stream, Z_FINISH);
        // avail_out must be read before inflateEnd, while the stream state is still in use.
        const std::size_t produced = inflatedSize - stream.avail_out;
        inflateEnd(&stream);
        // Both tests are needed. A stream that would yield more than the declared size never
        // reaches Z_STREAM_END, and one that ends early, say 900 bytes where 1000 were declared,
        // reaches it with produced too small.
        if (status != Z_STREAM_END || produced != inflatedSize) return badFileFormat;
        std::vector<Atom> inner;
        if (!ChildrenOf(inflated, inner) || inner.size() != 1 || inner[0].type != Code("moov"))
            return badFileFormat;
        // The inner atoms point into inflated, which lives until this call returns. The depth of 1
        // makes a further 'cmov' inside fail instead of recursing.
        return ReadMovie(inner[0].body, 1);
    }

    bool ReadMovieHeader(std::span<const unsigned char> body) {
        BigEndianCursor cursor(body);
        const UInt32 versionAndFlags = cursor.U32();
        // The top byte of the first word is the version. Version 1 stores the two times and the
        // duration in 64 bits each, so 16 bytes are skipped instead of 8 and the duration takes a
        // second word.
        const bool wide = (versionAndFlags >> 24) == 1;
        cursor.Skip(wide ? 16 : 8); // creation and modification times
        const UInt32 timeScale = cursor.U32();
        UInt64 duration = cursor.U32();
        if (wide) duration = (duration << 32) | cursor.U32();
        movie_.preferredRate = static_cast<Fixed>(cursor.U32());
        movie_.preferredVolume = static_cast<SInt16>(cursor.U16());
        cursor.Skip(10);
        ReadMatrix(cursor, movie_.matrix);
        cursor.Skip(24); // preview, poster, selection and current times
        movie_.nextTrackID = static_cast<SInt32>(cursor.U32());
        // The cursor is asked once, after all the reads, whether any of them failed; the fields
        // set above mean nothing when this returns false. The time scale must be positive and fit
        // the signed type it is cast to.
        if (cursor.failed() || timeScale == 0 || timeScale > INT32_MAX) return false;
        movie_.timeScale = static_cast<TimeScale>(timeScale);
        // A longer duration is clamped, not refused: 0xFFFFFFFF becomes INT32_MAX, where a plain
        // cast would give -1.
        movie_.declaredDuration = static_cast<TimeValue>(std::min<UInt64>(duration, INT32_MAX));
        if (movie_.nextTrackID < 1) movie_.nextTrackID = 1;
        return true;
    }

    // Takes nine 32-bit values row by row from the cursor and leaves it just past them, so the
    // caller goes on with the next field.
    static void ReadMatrix(BigEndianCursor& cursor, MatrixRecord& matrix) {
        for (auto& row : matrix.matrix)
            for (Fixed& value : row)
                value = static_cast<Fixed>(cursor.U32());
    }

    // The record is built apart from the movie and handed over only at the end, so a track with a
    // fault in it never joins the movie's list.
    OSErr ReadTrack(std::span<const unsigned char> body) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        auto track = std::make_unique<TrackRecord>();
        const Atom header = ChildOf(atoms, Code("tkhd"));
        const Atom media = ChildOf(atoms, Code("mdia"));
        // The track header is read before everything else because the id check below needs its id,
        // and EditedDuration falls back on its duration.
        if (header.type == 0 || media.type == 0 || !ReadTrackHeader(header.body, *track))
            return badFileFormat;
        for (const auto& other : movie_.tracks)
            if (other->id == track->id) return badFileFormat; // ids name one track each
        for (const Atom& atom : atoms) {
            OSErr result = noErr;
            if (atom.type == Code("edts"))
                result = ReadEdits(atom.body, *track);
            else if (atom.type == Code("udta"))
                result = ReadUserData(atom.body, track->userData);
            else if (atom.type == Code("tref"))
                result = ReadReferences(atom.body, *track);
            if (result != noErr) return result;
        }
        if (OSErr result = ReadMedia(media.body, track->media); result != noErr) return result;
        // This has to follow the loop above, which fills the edits. It replaces the header's
        // duration whenever there is at least one edit.
        track->duration = EditedDuration(*track);
        AdoptTrack(movie_, std::move(track));
        return noErr;
    }

    bool ReadTrackHeader(std::span<const unsigned char> body, TrackRecord& track) {
        BigEndianCursor cursor(body);
        const UInt32 versionAndFlags = cursor.U32();
        const bool wide = (versionAndFlags >> 24) == 1;
        // Bit 0 of the flags is the enabled state; the other flag bits are not kept.
        track.enabled = (versionAndFlags & 1) != 0;
        cursor.Skip(wide ? 16 : 8);
        track.id = static_cast<SInt32>(cursor.U32());
        cursor.Skip(4);
        UInt64 duration = cursor.U32();
        if (wide) duration = (duration << 32) | cursor.U32();
        track.duration = static_cast<TimeValue>(std::min<UInt64>(duration, INT32_MAX));
        cursor.Skip(8);
        track.layer = static_cast<SInt16>(cursor.U16());
        track.alternateGroup = static_cast<SInt16>(cursor.U16());
        track.volume = static_cast<SInt16>(cursor.U16());
        cursor.Skip(2);
        ReadMatrix(cursor, track.matrix);
        track.width = static_cast<Fixed>(cursor.U32());
        track.height = static_cast<Fixed>(cursor.U32());
        // A track id must be positive. One with its top bit set turns negative in the cast above
        // and is refused here as well.
        return !cursor.failed() && track.id > 0;
    }

    // The track's duration: the sum of its edits, or its header's when it has none.
    static TimeValue EditedDuration(const TrackRecord& track) {
        if (track.edits.empty()) return track.duration;
        // Each edit is at most INT32_MAX long, but a sum of several may not be, so it is gathered
        // in 64 bits and clamped at the end.
        SInt64 sum = 0;
        for (const EditEntry& edit : track.edits)
            sum += edit.duration;
        return static_cast<TimeValue>(std::min<SInt64>(sum, INT32_MAX));
    }

    OSErr ReadEdits(std::span<const unsigned char> body, TrackRecord& track) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        const Atom list = ChildOf(atoms, Code("elst"));
        // An edit atom without a list is no fault; the track then counts as having no edits.
        if (list.type == 0) return noErr;
        BigEndianCursor cursor(list.body);
        const bool wide = (cursor.U32() >> 24) == 1;
        const UInt32 count = cursor.U32();
        // An entry is duration, media time and rate: 4 + 4 + 4 bytes, or 8 + 8 + 4 in version 1.
        const std::size_t entryBytes = wide ? 20 : 12;
        // The cursor test must come first, since with fewer than 8 bytes the subtraction would
        // wrap. A narrow list with a 32-byte body has room for (32 - 8) / 12 = 2 entries, so a
        // count of 3 is refused before any entry is read.
        if (cursor.failed() || count > (list.body.size() - 8) / entryBytes) return badFileFormat;
        for (UInt32 index = 0; index < count; ++index) {
            EditEntry edit;
            UInt64 duration = cursor.U32();
            if (wide) duration = (duration << 32) | cursor.U32();
            SInt64 mediaTime = static_cast<SInt32>(cursor.U32());
            // The first word is the high half here. It goes through UInt32 so that its sign bits
            // do not spread over the low half: two words of 0xFFFFFFFF join to -1.
            if (wide) mediaTime = static_cast<SInt64>((UInt64(UInt32(mediaTime)) << 32) | cursor.U32());
            edit.rate = static_cast<Fixed>(cursor.U32());
            // A media time of -1 marks an empty edit in the QuickTime format, so it is the one
            // negative value let through.
            if (duration > INT32_MAX || mediaTime < -1 || mediaTime > INT32_MAX) return badFileFormat;
            edit.duration = static_cast<TimeValue>(duration);
            edit.mediaTime = static_cast<TimeValue>(mediaTime);
            track.edits.push_back(edit);
        }
        return noErr;
    }

    static OSErr ReadUserData(std::span<const unsigned char> body, UserDataRecord& userData) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        // Items are copied byte for byte, in file order and with repeated types kept, because the
        // record outlives the buffer. The contents are not interpreted.
        for (const Atom& atom : atoms)
            userData.items.push_back(UserDataItem{atom.type, {atom.body.begin(), atom.body.end()}});
        return noErr;
    }

    static OSErr ReadReferences(std::span<const unsigned char> body, TrackRecord& track) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        for (const Atom& atom : atoms) {
            std::vector<SInt32> ids;
            // The number of ids follows from the atom's size alone: a 10-byte body gives two, and
            // the 2 bytes left over are ignored. Ids are not checked against the movie's tracks,
            // as a reference may name a track that comes later in the file.
            for (std::size_t offset = 0; offset + 4 <= atom.body.size(); offset += 4)
                ids.push_back(ReadBigEndianSigned32(atom.body.data() + offset));
            track.references.emplace_back(atom.type, std::move(ids));
        }
        return noErr;
    }

    OSErr ReadMedia(std::span<const unsigned char> body, MediaRecord& media) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        const Atom header = ChildOf(atoms, Code("mdhd"));
        const Atom handler = ChildOf(atoms, Code("hdlr"));
        const Atom information = ChildOf(atoms, Code("minf"));
        if (header.type == 0 || handler.type == 0 || information.type == 0) return badFileFormat;

        BigEndianCursor cursor(header.body);
        const bool wide = (cursor.U32() >> 24) == 1;
        cursor.Skip(wide ? 16 : 8);
        const UInt32 timeScale = cursor.U32();
        UInt64 duration = cursor.U32();
        if (wide) duration = (duration << 32) | cursor.U32();
        media.language = static_cast<SInt16>(cursor.U16());
        media.quality = static_cast<SInt16>(cursor.U16());
        if (cursor.failed() || timeScale == 0 || timeScale > INT32_MAX) return badFileFormat;
        media.timeScale = static_cast<TimeScale>(timeScale);
        media.duration = static_cast<TimeValue>(std::min<UInt64>(duration, INT32_MAX));

        UInt32 subtype = 0;
        // The subtype follows two 4-byte fields, the version with flags and the component type,
        // hence offset 8.
        if (!ReadBigEndian32At(handler.body, 8, subtype)) return badFileFormat;
        // Set before anything below, since the property container, the descriptions and the sound
        // correction in ReadSampleTable all depend on the media type.
        media.mediaType = subtype;

        std::vector<Atom> parts;
        if (!ChildrenOf(information.body, parts)) return badFileFormat;
        // Sprite and Flash media keep their property container in the generic header,
        // as a child named by the media type.
        if (Atom generic = ChildOf(parts, Code("gmhd")); generic.type != 0) {
            std::vector<Atom> inside;
            if (!ChildrenOf(generic.body, inside)) return badFileFormat;
            if (Atom properties = ChildOf(inside, media.mediaType); properties.type != 0)
                media.properties.assign(properties.body.begin(), properties.body.end());
        }
        if (Atom references = ChildOf(parts, Code("dinf")); references.type != 0)
            if (OSErr result = ReadDataReferences(references.body, media); result != noErr) return result;
        const Atom table = ChildOf(parts, Code("stbl"));
        if (table.type == 0) return badFileFormat;
        return ReadSampleTable(table.body, media);
    }

    // Which data references are the movie's own file (flag 1, self reference).
    static OSErr ReadDataReferences(std::span<const unsigned char> body, MediaRecord& media) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        const Atom references = ChildOf(atoms, Code("dref"));
        if (references.type == 0) return noErr;
        // The first 8 bytes are version with flags and the count; the entries after them are
        // ordinary atoms, so ChildrenOf can split them. More entries than the count are tolerated,
        // and only the first count of them are used.
        if (references.body.size() < 8) return badFileFormat;
        const UInt32 count = ReadBigEndian32(references.body.data() + 4);
        std::vector<Atom> entries;
        if (!ChildrenOf(references.body.subspan(8), entries) || entries.size() < count) return badFileFormat;
        for (UInt32 index = 0; index < count; ++index) {
            UInt32 flags = 0;
            ReadBigEndian32At(entries[index].body, 0, flags);
            // One flag is pushed per entry, in order, so position 0 here belongs to the first data
            // reference.
            media.selfContained.push_back((flags & 1) != 0);
        }
        return noErr;
    }

    OSErr ReadSampleTable(std::span<const unsigned char> body, MediaRecord& media) {
        std::vector<Atom> atoms;
        if (!ChildrenOf(body, atoms)) return badFileFormat;
        // Descriptions come first because BuildRuns checks every description number against how
        // many there are.
        if (OSErr result = ReadDescriptions(ChildOf(atoms, Code("stsd")), media); result != noErr)
            return result;

        SampleTableParts parts;
        if (!ReadPairs(ChildOf(atoms, Code("stts")), parts.timeToSample) ||
            !ReadTriples(ChildOf(atoms, Code("stsc")), parts.sampleToChunk) || !ReadSizes(atoms, parts) ||
            !ReadChunkOffsets(atoms, parts.chunkOffsets))
            return badFileFormat;
        if (Atom composition = ChildOf(atoms, Code("ctts")); composition.type != 0)
            if (!ReadPairs(composition, parts.compositionOffsets)) return badFileFormat;
        if (Atom sync = ChildOf(atoms, Code("stss")); sync.type != 0) {
            std::vector<UInt32> numbers;
            if (!ReadList(sync, numbers)) return badFileFormat;
            // The mere presence of the table means that not every sample is a sync sample, so an
            // empty table leaves a media with none. Numbers start at 1; those out of range are
            // dropped without failing the read.
            media.allSync = false;
            for (UInt32 number : numbers)
                if (number >= 1 && number <= INT32_MAX)
                    media.syncSamples.push_back(static_cast<SInt32>(number));
            std::sort(media.syncSamples.begin(), media.syncSamples.end());
        }
        // Linear sound stored the old way counts a sample as one byte; a sample is a frame.
        if (media.mediaType == SoundMediaType && parts.constantSize == 1 &&
            !media.sampleDescriptions.empty() &&
            media.sampleDescriptions[0].size() >= sizeof(SoundDescription)) {
            SoundDescription sound;
            // Copied out instead of cast in place, because a byte vector promises no alignment for
            // the structure.
            std::memcpy(&sound, media.sampleDescriptions[0].data(), sizeof sound);
            // The bits are rounded up to whole bytes per channel: 16-bit stereo gives 2 * ((16 +
            // 7) / 8) = 4 and 12-bit mono gives 2. A result of 1 needs no change, as a frame is
            // then one byte anyway.
            const int frameBytes = sound.numChannels * ((sound.sampleSize + 7) / 8);
            if (sound.compressionID == 0 && frameBytes > 1)
                parts.constantSize = static_cast<UInt32>(frameBytes);
        }
        return BuildRuns(parts, media);
    }

    static OSErr ReadDescriptions(const Atom& atom, MediaRecord& media) {
        if (atom.type == 0 || atom.body.size() < 8) return badFileFormat;
        const UInt32 count = ReadBigEndian32(atom.body.data() + 4);
        // A description is an atom whose type is its data format; its header is part of it.
        std::size_t offset = 8;
        for (UInt32 index = 0; index < count; ++index) {
            UInt32 size = 0;
            // The lower bound of 16 keeps the size, the data format and the 8 bytes after them
            // inside every description. The size is checked against the bytes left, so the copy
            // below stays within the atom.
            if (!ReadBigEndian32At(atom.body, offset, size) || size < 16 || size > atom.body.size() - offset)
                return badFileFormat;
            std::vector<unsigned char> description(atom.body.begin() + offset,
                                                   atom.body.begin() + offset + size);
            // Works on the copy, so the file's bytes stay untouched. The media type is passed
            // because the layout of a description depends on it.
            StoredToModelDescription(media.mediaType, description);
            media.sampleDescriptions.push_back(std::move(description));
            offset += size;
        }
        return noErr;
    }

    // The raw tables of a sample table.
    struct SampleTableParts {
        std::vector<std::pair<UInt32, UInt32>> timeToSample;       // count, duration
        std::vector<std::pair<UInt32, UInt32>> compositionOffsets; // count, offset
        std::vector<std::array<UInt32, 3>> sampleToChunk;          // first chunk, samples, description
        UInt32 constantSize = 0;                                   // 0: sizes has every size
        UInt64 sampleCount = 0;
        std::vector<UInt32> sizes;
        std::vector<UInt64> chunkOffsets;
    };

    // A table of (version and flags, count, entries): the count must fit in the atom.
    static bool ReadPairs(const Atom& atom, std::vector<std::pair<UInt32, UInt32>>& pairs) {
        if (atom.type == 0 || atom.body.size() < 8) return false;
        const UInt32 count = ReadBigEndian32(atom.body.data() + 4);
        // Dividing the space instead of multiplying the count avoids overflow: a 24-byte body
        // holds at most (24 - 8) / 8 = 2 pairs.
        if (count > (atom.body.size() - 8) / 8) return false;
        for (UInt32 index = 0; index < count; ++index)
            pairs.emplace_back(ReadBigEndian32(atom.body.data() + 8 + 8 * index),
                               ReadBigEndian32(atom.body.data() + 12 + 8 * index));
        return true;
    }

    static bool ReadTriples(const Atom& atom, std::vector<std::array<UInt32, 3>>& triples) {
        if (atom.type == 0 || atom.body.size() < 8) return false;
        const UInt32 count = ReadBigEndian32(atom.body.data() + 4);
        if (count > (atom.body.size() - 8) / 12) return false;
        for (UInt32 index = 0; index < count; ++index) {
            const unsigned char* entry = atom.body.data() + 8 + 12 * index;
            triples.push_back(
                {ReadBigEndian32(entry), ReadBigEndian32(entry + 4), ReadBigEndian32(entry + 8)});
        }
        return true;
    }

    static bool ReadList(const Atom& atom, std::vector<UInt32>& values) {
        // The type is not tested here, as both callers have already found the atom; an empty one
        // fails on its size.
        if (atom.body.size() < 8) return false;
        const UInt32 count = ReadBigEndian32(atom.body.data() + 4);
        if (count > (atom.body.size() - 8) / 4) return false;
        for (UInt32 index = 0; index < count; ++index)
            values.push_back(ReadBigEndian32(atom.body.data() + 8 + 4 * index));
        return true;
    }

    static bool ReadSizes(const std::vector<Atom>& atoms, SampleTableParts& parts) {
        const Atom sizes = ChildOf(atoms, Code("stsz"));
        if (sizes.type == 0 || sizes.body.size() < 12) return false;
        parts.constantSize = ReadBigEndian32(sizes.body.data() + 4);
        parts.sampleCount = ReadBigEndian32(sizes.body.data() + 8);
        // With a constant size no per-sample table follows, so sampleCount has nothing to be
        // checked against and may be very large. BuildRuns compares it with what the chunks really
        // hold.
        if (parts.constantSize != 0) return parts.constantSize <= INT32_MAX;
        if (parts.sampleCount > (sizes.body.size() - 12) / 4) return false;
        for (UInt64 index = 0; index < parts.sampleCount; ++index)
            parts.sizes.push_back(ReadBigEndian32(sizes.body.data() + 12 + 4 * index));
        return std::all_of(parts.sizes.begin(), parts.sizes.end(),
                           [](UInt32 size) { return size <= INT32_MAX; });
    }

    static bool ReadChunkOffsets(const std::vector<Atom>& atoms, std::vector<UInt64>& offsets) {
        // The 32-bit table is preferred, and the 64-bit one is looked at only when it is absent.
        // With neither, the read fails.
        if (Atom narrow = ChildOf(atoms, Code("stco")); narrow.type != 0) {
            std::vector<UInt32> values;
            if (!ReadList(narrow, values)) return false;
            offsets.assign(values.begin(), values.end());
            return true;
        }
        const Atom wide = ChildOf(atoms, Code("co64"));
        if (wide.type == 0 || wide.body.size() < 8) return false;
        const UInt32 count = ReadBigEndian32(wide.body.data() + 4);
        if (count > (wide.body.size() - 8) / 8) return false;
        for (UInt32 index = 0; index < count; ++index) {
            const unsigned char* entry = wide.body.data() + 8 + 8 * index;
            const UInt64 offset = (UInt64{ReadBigEndian32(entry)} << 32) | ReadBigEndian32(entry + 4);
            // Keeping offsets below half the signed range leaves room for the sample bytes that
            // BuildRuns adds to them.
            if (offset > static_cast<UInt64>(INT64_MAX / 2)) return false;
            offsets.push_back(offset);
        }
        return true;
    }

    // Joins the tables into runs, walking chunk by chunk. With a constant sample size the
    // count may be large while the tables are small, so samples are taken in stretches
    // (the rest of a chunk, of a time-to-sample entry) rather than one at a time, and the
    // work stays in proportion to the tables' sizes.
    static OSErr BuildRuns(const SampleTableParts& parts, MediaRecord& media) {
        const UInt64 total = parts.sampleCount;
        const std::size_t descriptions = media.sampleDescriptions.size();
        std::size_t timeEntry = 0;
        UInt64 leftInTimeEntry = parts.timeToSample.empty() ? 0 : parts.timeToSample[0].first;
        SInt64 mediaTime = 0;
        UInt64 sample = 0; // samples placed so far
        const std::size_t chunks = parts.chunkOffsets.size();
        for (std::size_t entry = 0; entry < parts.sampleToChunk.size() && sample < total; ++entry) {
            const auto& [firstChunk, perChunk, description] = parts.sampleToChunk[entry];
            // An entry holds until the first chunk of the next one, and the last holds to the end.
            // With 3 chunks and entries (1, 2, 1) and (3, 1, 1), chunks 1 and 2 have two samples
            // each and chunk 3 has one, five in all.
            const UInt64 nextFirst = entry + 1 < parts.sampleToChunk.size()
                                         ? parts.sampleToChunk[entry + 1][0]
                                         : static_cast<UInt64>(chunks) + 1;
            if (firstChunk < 1 || nextFirst <= firstChunk || description < 1 || description > descriptions)
                return badFileFormat;
            for (UInt64 chunk = firstChunk; chunk < nextFirst && sample < total; ++chunk) {
                // nextFirst comes from the file and may point past the offset table, so each chunk
                // is checked before it is used as an index.
                if (chunk > chunks) return badFileFormat;
                SInt64 offset = static_cast<SInt64>(parts.chunkOffsets[chunk - 1]);
                // The last chunk may be described as fuller than it is; the samples still to be
                // placed set the limit.
                UInt64 left = std::min<UInt64>(perChunk, total - sample);
                while (left > 0) {
                    // A loop, not a single step, because entries with a count of 0 may stand in a
                    // row. An empty table also ends up here and fails at once.
                    while (leftInTimeEntry == 0) {
                        if (++timeEntry >= parts.timeToSample.size()) return badFileFormat;
                        leftInTimeEntry = parts.timeToSample[timeEntry].first;
                    }
                    const UInt32 duration = parts.timeToSample[timeEntry].second;
                    // Say a chunk holds 100 samples of constant size 4 and the time entry has 60
                    // left: the first stretch is 60, and the next is 40, starting 240 bytes
                    // further on. Neither pass depends on the number of samples it covers.
                    UInt64 stretch = std::min(left, leftInTimeEntry);
                    SInt32 size = 0;
                    if (parts.constantSize != 0) {
                        size = static_cast<SInt32>(parts.constantSize);
                    } else {
                        // Variable sizes: as many equal sizes in a row as there are.
                        size = static_cast<SInt32>(parts.sizes[sample]);
                        UInt64 same = 1;
                        while (same < stretch && parts.sizes[sample + same] == parts.sizes[sample])
                            ++same;
                        stretch = same;
                    }
                    // Both values are about to be cast to signed 32-bit fields in a run.
                    if (stretch > INT32_MAX || duration > INT32_MAX) return badFileFormat;
                    if (OSErr result = AddRun(media, mediaTime, duration, offset, size, stretch, description);
                        result != noErr)
                        return result;
                    mediaTime += static_cast<SInt64>(duration) * static_cast<SInt64>(stretch);
                    // Checked after each stretch, so the start time handed to the next AddRun
                    // always fits a TimeValue, and the 64-bit sum cannot overflow.
                    if (mediaTime > INT32_MAX) return badFileFormat;
                    offset += static_cast<SInt64>(size) * static_cast<SInt64>(stretch);
                    sample += stretch;
                    left -= stretch;
                    leftInTimeEntry -= stretch;
                }
            }
        }
        // The chunks ran out before every sample had a place. A media with no samples skips the
        // loops, passes here and gets no runs.
        if (sample != total) return badFileFormat;
        if (!parts.compositionOffsets.empty()) {
            // Unlike the runs, this list has one element per sample, so a large count made cheap
            // by a constant size must be stopped before it is expanded.
            if (total > static_cast<UInt64>(kMostMovieAtomBytes)) return badFileFormat;
            for (const auto& [count, value] : parts.compositionOffsets) {
                if (count > total - media.compositionOffsets.size()) return badFileFormat;
                // The stored value is taken as signed, so an offset can be negative. With five
                // samples and the single pair (2, 10) the list becomes 10, 10, 0, 0, 0 once the
                // resize below has filled it up.
                media.compositionOffsets.insert(media.compositionOffsets.end(), count,
                                                static_cast<SInt32>(value));
            }
            media.compositionOffsets.resize(static_cast<std::size_t>(total), 0);
        }
        return noErr;
    }

    // Appends samples to the last run when they continue it, else as a new run.
    static OSErr AddRun(MediaRecord& media, SInt64 mediaTime, UInt32 duration, SInt64 offset, SInt32 size,
                        UInt64 count, UInt32 description) {
        if (!media.samples.empty()) {
            SampleRun& last = media.samples.back();
            // Time is not compared, since BuildRuns hands over stretches in unbroken time order.
            // The bytes must adjoin: a run of 60 samples of 4 bytes at offset 1000 is continued by
            // a stretch at 1240. When the joined count would pass INT32_MAX, a new run is started
            // instead of failing.
            if (last.sampleDuration == static_cast<TimeValue>(duration) && last.sampleSize == size &&
                last.descriptionIndex == static_cast<SInt32>(description) &&
                last.dataOffset + SInt64{last.sampleSize} * last.sampleCount == offset &&
                static_cast<UInt64>(last.sampleCount) + count <= INT32_MAX) {
                last.sampleCount += static_cast<SInt32>(count);
                return noErr;
            }
        }
        // A zero duration cannot be found by time; it stands for one unit.
        SampleRun run;
        run.mediaTime = static_cast<TimeValue>(mediaTime);
        run.sampleDuration = static_cast<TimeValue>(duration);
        run.dataOffset = offset;
        run.sampleSize = size;
        run.sampleCount = static_cast<SInt32>(count);
        run.descriptionIndex = static_cast<SInt32>(description);
        // Puts a ceiling on the memory that the run list can take.
        if (media.samples.size() >= kMostMovieAtomBytes / 4) return badFileFormat;
        media.samples.push_back(run);
        return noErr;
    }

    MovieRecord& movie_;
};

} // namespace

OSErr ReadMovieAtom(std::span<const unsigned char> atom, MovieRecord& movie) {
    std::vector<Atom> atoms;
    // The span must be the whole atom, header included, and nothing but that one atom. Fewer than
    // 8 stray bytes after it are tolerated by ChildrenOf.
    if (!ChildrenOf(atom, atoms) || atoms.size() != 1 || atoms[0].type != Code("moov")) return badFileFormat;
    return MovieAtomReader(movie).ReadMovie(atoms[0].body, 0);
}

// Hops from one top-level atom to the next by reading headers alone, so large media data is never
// loaded. Only the movie atom is read whole.
OSErr ReadMovieFrom(const std::shared_ptr<SampleSource>& source, SInt64 start, bool atStartOnly,
                    MovieRecord& movie) {
    const SInt64 length = source->Length();
    SInt64 offset = start;
    // A negative length means that the length is unknown; the walk then goes on until a read fails
    // or a header makes no sense. With a known length there must be room for another 8-byte
    // header.
    while (length < 0 || offset <= length - 8) {
        unsigned char header[16];
        // Top-level atoms that do not fit (bytes that are no movie data, a movie atom cut
        // short) mean that no movie is there.
        if (source->Read(offset, 8, header) != noErr) return noMovieFound;
        UInt64 size = ReadBigEndian32(header);
        const OSType type = ReadBigEndian32(header + 4);
        if (size == 1) {
            if (source->Read(offset + 8, 8, header + 8) != noErr) return noMovieFound;
            size = (UInt64{ReadBigEndian32(header + 8)} << 32) | ReadBigEndian32(header + 12);
        } else if (size == 0 && length >= 0) {
            size = static_cast<UInt64>(length - offset);
        }
        // A size of 0 with an unknown length was left as it is, and is turned away here because
        // the atom's end cannot be worked out.
        if (size < 8 || (length >= 0 && size > static_cast<UInt64>(length - offset))) return noMovieFound;
        if (type == Code("moov")) {
            // Once the type is seen, an oversized atom is reported as a bad file and not as a
            // missing movie. The test comes before the allocation.
            if (size > kMostMovieAtomBytes) return badFileFormat;
            std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
            if (source->Read(offset, bytes.size(), bytes.data()) != noErr) return noMovieFound;
            if (OSErr result = ReadMovieAtom(bytes, movie); result != noErr) return result;
            // Done after parsing because ReadMovieAtom sees only bytes. The tracks share ownership
            // of the source, so it stays alive for later reads of sample data, whose offsets count
            // from the start of the source and not from start.
            for (auto& track : movie.tracks)
                track->media.source = source;
            return noErr;
        }
        // The caller accepts a movie only as the very first atom, so any other type there ends the
        // search.
        if (atStartOnly) return noMovieFound;
        offset += static_cast<SInt64>(size);
    }
    return noMovieFound;
}

const char* HandlerNameOf(OSType mediaType) {
    struct Name {
        OSType type;
        const char* name;
    };
    static constexpr Name kNames[] = {
        {VideoMediaType, "Video Media Handler"},      {SoundMediaType, "Sound Media Handler"},
        {TextMediaType, "Text Media Handler"},        {SpriteMediaType, "Sprite Media Handler"},
        {FlashMediaType, "Flash Media Handler"},      {QTVRQTVRType, "QuickTime VR Media Handler"},
        {QTVRPanoramaType, "Panorama Media Handler"}, {MPEGMediaType, "MPEG Media Handler"},
    };
    // The result is a string literal, never null, and the caller must not free it. A type not in
    // the table gets the general name.
    for (const Name& name : kNames)
        if (name.type == mediaType) return name.name;
    return "Media Handler";
}

bool IsVisualMediaType(OSType mediaType) {
    // QTVRQTVRType is named in the table above but is not counted as visual here; the panorama
    // type is.
    return mediaType == VideoMediaType || mediaType == TextMediaType || mediaType == SpriteMediaType ||
           mediaType == FlashMediaType || mediaType == QTVRPanoramaType || mediaType == MPEGMediaType ||
           mediaType == Code("sbtl");
}

bool IsAudibleMediaType(OSType mediaType) {
    // MPEG media is in both lists, so being visual does not rule out being audible, and a type in
    // neither list is neither.
    return mediaType == SoundMediaType || mediaType == MPEGMediaType;
}

} // namespace toolbox::quicktime
