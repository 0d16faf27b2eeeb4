// The movie writer: atoms built in order from the movie, track, media and sample table
// records, big-endian throughout.
#include "quicktime/movie_writer.h"

#include "quicktime/movie_reader.h"
#include "quicktime/sample_descriptions.h"

#include <algorithm>
#include <array>
#include <functional>

namespace toolbox::quicktime {

namespace {

// Turns a movie record into the bytes of a movie atom, with or without a copy of its sample data.
// FlattenMovie has GatherData collect the runs' bytes and note where each run begins, then shifts
// those positions to file offsets for BuildMovieAtom; MovieAtomInPlace passes on the offsets the
// runs already hold. BuildMovieAtom descends through WriteTrack, WriteMedia and WriteSampleTable,
// which append to one AtomWriter. The chunk lists have one entry per track with media, in movie
// order, so the code that fills them and the code that reads them must skip the same tracks.
constexpr OSType Code(const char (&text)[5]) {
    return MakeFourCharCode(std::string_view(text, 4));
}

// Bytes being built, with atoms opened and closed around their contents.
class AtomWriter {
  public:
    void U8(UInt8 value) { bytes_.push_back(value); }
    // The high byte goes first, and U32 and U64 build on this, so the byte order of appended
    // numbers is settled here: U16(0x1234) appends 0x12, then 0x34.
    void U16(UInt16 value) {
        U8(static_cast<UInt8>(value >> 8));
        U8(static_cast<UInt8>(value));
    }
    void U32(UInt32 value) {
        U16(static_cast<UInt16>(value >> 16));
        U16(static_cast<UInt16>(value));
    }
    void U64(UInt64 value) {
        U32(static_cast<UInt32>(value >> 32));
        U32(static_cast<UInt32>(value));
    }
    void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void Bytes(std::span<const unsigned char> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // Appends the values row by row with their bits unchanged, 36 bytes for the 3 by 3 matrix.
    void Matrix(const MatrixRecord& matrix) {
        for (const auto& row : matrix.matrix)
            for (Fixed value : row)
                U32(static_cast<UInt32>(value));
    }
    // Writes an atom of type whose contents `body` writes.
    void Atom(OSType type, const std::function<void()>& body) {
        // Kept as an index, not a pointer: body appends to the same vector, which may move its
        // storage.
        const std::size_t start = bytes_.size();
        // Holds the place of the size, which is known only after body has run.
        U32(0);
        U32(type);
        body();
        // The size counts the 8 header bytes too, so an atom with 4 bytes of contents gets 12.
        // Nesting works because an inner atom has its size filled in before the outer one measures
        // itself.
        WriteBigEndian32(bytes_.data() + start, static_cast<UInt32>(bytes_.size() - start));
    }
    // Hands out the buffer itself, so that a finished atom can be moved out without a copy.
    std::vector<unsigned char>& bytes() { return bytes_; }

  private:
    std::vector<unsigned char> bytes_;
};

// Where each run's chunk lies in the written file, track by track.
using ChunkOffsets = std::vector<std::vector<SInt64>>;

// Expects one file offset in chunks for each run, in run order: the sample-to-chunk table numbers
// the runs and the offset table is written straight from chunks, so the two must agree.
void WriteSampleTable(AtomWriter& out, const MediaRecord& media, const std::vector<SInt64>& chunks,
                      bool wide) {
    out.Atom(Code("stbl"), [&] {
        out.Atom(Code("stsd"), [&] {
            out.U32(0);
            out.U32(static_cast<UInt32>(media.sampleDescriptions.size()));
            // Taken by value on purpose: the conversion to stored form changes the bytes in place,
            // and the record must keep its own form for later queries and writes.
            for (std::vector<unsigned char> description : media.sampleDescriptions) {
                ModelToStoredDescription(media.mediaType, description);
                // The stored size is the description's own length.
                WriteBigEndian32(description.data(), static_cast<UInt32>(description.size()));
                out.Bytes(description);
            }
        });
        // Time to sample: equal durations in a row join.
        std::vector<std::pair<UInt32, UInt32>> times;
        // Runs of 10 and 5 samples lasting 100 units, then 3 samples lasting 50, give the entries
        // (15, 100) and (3, 50). Joining is by duration alone; size and description do not matter
        // to this table.
        for (const SampleRun& run : media.samples) {
            if (!times.empty() && times.back().second == static_cast<UInt32>(run.sampleDuration))
                times.back().first += static_cast<UInt32>(run.sampleCount);
            else
                times.emplace_back(static_cast<UInt32>(run.sampleCount),
                                   static_cast<UInt32>(run.sampleDuration));
        }
        out.Atom(Code("stts"), [&] {
            out.U32(0);
            out.U32(static_cast<UInt32>(times.size()));
            for (const auto& [count, duration] : times) {
                out.U32(count);
                out.U32(duration);
            }
        });
        if (!media.compositionOffsets.empty())
            out.Atom(Code("ctts"), [&] {
                std::vector<std::pair<UInt32, SInt32>> offsets;
                // Equal neighbours collapse into a count and a value: offsets 0, 0, 10, 10, 10
                // become (2, 0) and (3, 10).
                for (SInt32 value : media.compositionOffsets) {
                    if (!offsets.empty() && offsets.back().second == value)
                        ++offsets.back().first;
                    else
                        offsets.emplace_back(1, value);
                }
                out.U32(0);
                out.U32(static_cast<UInt32>(offsets.size()));
                for (const auto& [count, value] : offsets) {
                    out.U32(count);
                    out.U32(static_cast<UInt32>(value));
                }
            });
        // Leaving the table out means that every sample is a sync sample. When allSync is false
        // the table is therefore written even if the list is empty, which says that no sample is
        // one.
        if (!media.allSync)
            out.Atom(Code("stss"), [&] {
                out.U32(0);
                out.U32(static_cast<UInt32>(media.syncSamples.size()));
                for (SInt32 number : media.syncSamples)
                    out.U32(static_cast<UInt32>(number));
            });
        // Sample to chunk: one chunk per run; an entry wherever the count or description changes.
        out.Atom(Code("stsc"), [&] {
            std::vector<std::array<UInt32, 3>> entries;
            // An entry holds the first chunk it applies to, the samples per chunk and the
            // description index, and stays in force until the next entry. Runs of 5, 5 and 3
            // samples with description 1 give (1, 5, 1) and (3, 3, 1); chunk 2 is covered by the
            // first entry.
            for (std::size_t index = 0; index < media.samples.size(); ++index) {
                const SampleRun& run = media.samples[index];
                if (entries.empty() || entries.back()[1] != static_cast<UInt32>(run.sampleCount) ||
                    entries.back()[2] != static_cast<UInt32>(run.descriptionIndex))
                    entries.push_back({static_cast<UInt32>(index + 1), static_cast<UInt32>(run.sampleCount),
                                       static_cast<UInt32>(run.descriptionIndex)});
            }
            out.U32(0);
            out.U32(static_cast<UInt32>(entries.size()));
            for (const auto& entry : entries)
                for (UInt32 value : entry)
                    out.U32(value);
        });
        out.Atom(Code("stsz"), [&] {
            // One shared size replaces the list when all runs agree on it. The test for an empty
            // table comes first because front() needs a run.
            const bool constant =
                !media.samples.empty() &&
                std::all_of(media.samples.begin(), media.samples.end(), [&](const SampleRun& run) {
                    return run.sampleSize == media.samples.front().sampleSize;
                });
            out.U32(0);
            out.U32(constant ? static_cast<UInt32>(media.samples.front().sampleSize) : 0);
            out.U32(static_cast<UInt32>(SampleCountOf(media)));
            // Expands the runs to one size per sample: 2 samples of 100 bytes and 1 of 40 give
            // 100, 100, 40.
            if (!constant)
                for (const SampleRun& run : media.samples)
                    for (SInt32 index = 0; index < run.sampleCount; ++index)
                        out.U32(static_cast<UInt32>(run.sampleSize));
        });
        // The atom type tells a reader the width of the entries, so type and entry size must
        // switch together. The wide form costs 4 more bytes per chunk, which FlattenMovie has to
        // allow for.
        out.Atom(wide ? Code("co64") : Code("stco"), [&] {
            out.U32(0);
            out.U32(static_cast<UInt32>(chunks.size()));
            for (SInt64 offset : chunks)
                if (wide)
                    out.U64(static_cast<UInt64>(offset));
                else
                    out.U32(static_cast<UInt32>(offset));
        });
    });
}

void WriteUserData(AtomWriter& out, const UserDataRecord& userData) {
    // An empty list leaves no trace in the file, not even an empty atom.
    if (userData.items.empty()) return;
    out.Atom(Code("udta"), [&] {
        for (const UserDataItem& item : userData.items)
            out.Atom(item.type, [&] { out.Bytes(item.data); });
    });
}

// Writes the media header, the handler, the type-specific header, one data reference and the
// sample table, nested in that order.
void WriteMedia(AtomWriter& out, const MediaRecord& media, const std::vector<SInt64>& chunks, bool wide) {
    out.Atom(Code("mdia"), [&] {
        out.Atom(Code("mdhd"), [&] {
            out.U32(0);
            out.Zeros(8);
            out.U32(static_cast<UInt32>(media.timeScale));
            out.U32(static_cast<UInt32>(media.duration));
            out.U16(static_cast<UInt16>(media.language));
            out.U16(static_cast<UInt16>(media.quality));
        });
        const std::string_view name = HandlerNameOf(media.mediaType);
        out.Atom(Code("hdlr"), [&] {
            out.U32(0);
            out.U32(Code("mhlr"));
            out.U32(media.mediaType);
            out.Zeros(12);
            // The name is stored with a leading length byte, so it has to fit in 255 bytes.
            out.U8(static_cast<UInt8>(name.size()));
            out.Bytes({reinterpret_cast<const unsigned char*>(name.data()), name.size()});
        });
        out.Atom(Code("minf"), [&] {
            // Video and sound have header atoms of their own; other media types share the generic
            // one.
            if (media.mediaType == VideoMediaType) {
                out.Atom(Code("vmhd"), [&] {
                    out.U32(1);
                    out.U16(0x40); // copy mode
                    out.Zeros(6);
                });
            } else if (media.mediaType == SoundMediaType) {
                out.Atom(Code("smhd"), [&] { out.Zeros(8); });
            } else {
                out.Atom(Code("gmhd"), [&] {
                    out.Atom(Code("gmin"), [&] {
                        out.U32(0);
                        out.U16(0x40);
                        out.Zeros(6);
                        out.Zeros(4);
                    });
                    // The property container is stored under the media's own type, and only in
                    // this branch: properties set on a video or sound media are not written.
                    if (!media.properties.empty())
                        out.Atom(media.mediaType, [&] { out.Bytes(media.properties); });
                });
            }
            out.Atom(Code("hdlr"), [&] {
                out.U32(0);
                out.U32(Code("dhlr"));
                out.U32(Code("alis"));
                out.Zeros(12);
                out.U8(0);
            });
            // A single reference is enough because the chunk offsets written below are offsets in
            // the file that also holds this atom.
            out.Atom(Code("dinf"), [&] {
                out.Atom(Code("dref"), [&] {
                    out.U32(0);
                    out.U32(1);
                    out.Atom(Code("alis"), [&] { out.U32(1); }); // the movie's own file
                });
            });
            WriteSampleTable(out, media, chunks, wide);
        });
    });
}

void WriteTrack(AtomWriter& out, const TrackRecord& track, const std::vector<SInt64>& chunks, bool wide) {
    out.Atom(Code("trak"), [&] {
        out.Atom(Code("tkhd"), [&] {
            // The lowest bit carries the enabled state; the other flag bits are the same for both
            // cases.
            out.U32(track.enabled ? 0xF : 0xE);
            out.Zeros(8);
            out.U32(static_cast<UInt32>(track.id));
            out.U32(0);
            out.U32(static_cast<UInt32>(track.duration));
            out.Zeros(8);
            out.U16(static_cast<UInt16>(track.layer));
            out.U16(static_cast<UInt16>(track.alternateGroup));
            out.U16(static_cast<UInt16>(track.volume));
            out.U16(0);
            out.Matrix(track.matrix);
            out.U32(static_cast<UInt32>(track.width));
            out.U32(static_cast<UInt32>(track.height));
        });
        // A track without edits gets no edit list, which stands for its media playing from time 0.
        if (!track.edits.empty())
            out.Atom(Code("edts"), [&] {
                out.Atom(Code("elst"), [&] {
                    out.U32(0);
                    out.U32(static_cast<UInt32>(track.edits.size()));
                    for (const EditEntry& edit : track.edits) {
                        out.U32(static_cast<UInt32>(edit.duration));
                        // The -1 of an empty edit is written as 0xFFFFFFFF, which reads back as -1
                        // in a signed field.
                        out.U32(static_cast<UInt32>(edit.mediaTime));
                        out.U32(static_cast<UInt32>(edit.rate));
                    }
                });
            });
        if (!track.references.empty())
            out.Atom(Code("tref"), [&] {
                for (const auto& reference : track.references)
                    out.Atom(reference.first, [&] {
                        for (SInt32 id : reference.second)
                            out.U32(static_cast<UInt32>(id));
                    });
            });
        WriteMedia(out, track.media, chunks, wide);
        WriteUserData(out, track.userData);
    });
}

std::vector<unsigned char> BuildMovieAtom(const MovieRecord& movie, const ChunkOffsets& chunks, bool wide) {
    AtomWriter out;
    out.Atom(Code("moov"), [&] {
        out.Atom(Code("mvhd"), [&] {
            out.U32(0);
            out.Zeros(8);
            out.U32(static_cast<UInt32>(movie.timeScale));
            // The same rule as MovieDurationOf in movies.cpp: the longest track wins unless the
            // declared duration is longer. A declared 600 with tracks of 500 and 900 is written as
            // 900.
            TimeValue duration = movie.declaredDuration;
            for (const auto& track : movie.tracks)
                duration = std::max(duration, track->duration);
            out.U32(static_cast<UInt32>(duration));
            out.U32(static_cast<UInt32>(movie.preferredRate));
            out.U16(static_cast<UInt16>(movie.preferredVolume));
            out.Zeros(10);
            out.Matrix(movie.matrix);
            out.Zeros(24);
            out.U32(static_cast<UInt32>(movie.nextTrackID));
        });
        // Counts tracks with media, not tracks. It moves on only when a track is written, because
        // the chunk lists have no entry for a track without media.
        std::size_t index = 0;
        for (const auto& track : movie.tracks)
            if (track->hasMedia) WriteTrack(out, *track, chunks[index++], wide);
        WriteUserData(out, movie.userData);
    });
    return std::move(out.bytes());
}

// The source a run's bytes are in.
const SampleSource* SourceOf(const MovieRecord& movie, const MediaRecord& media, const SampleRun& run) {
    // May be null, when the program added no samples or the media has no source; GatherData checks
    // for this. The pointer is borrowed from the records and lasts as long as they do.
    return run.added ? movie.added.get() : media.source.get();
}

// Every run's bytes, appended to data; the offset of each run within data.
OSErr GatherData(const MovieRecord& movie, std::vector<unsigned char>& data, ChunkOffsets& positions) {
    for (const auto& track : movie.tracks) {
        if (!track->hasMedia) continue;
        // Added even for a media without runs, so that the lists stay in step with the tracks
        // BuildMovieAtom writes.
        std::vector<SInt64>& runs = positions.emplace_back();
        const MediaRecord& media = track->media;
        SInt64 number = 1;
        for (const SampleRun& run : media.samples) {
            // Taken before the run's bytes are appended, so it is where they will start. Runs of
            // 300 and 200 bytes give the positions 0 and 300.
            runs.push_back(static_cast<SInt64>(data.size()));
            const SInt64 bytes = SInt64{run.sampleSize} * run.sampleCount;
            const SampleSource* source = SourceOf(movie, media, run);
            // Looks at the run's first sample only; that is enough to choose the slower path,
            // where ReadSample decides sample by sample.
            const bool loaded = media.loaded.contains(static_cast<SInt32>(number));
            if (source == nullptr && !loaded) return couldNotResolveDataRef;
            // A length of -1 means unknown. The range test below is then skipped and the block
            // read itself reports missing bytes.
            const SInt64 length = source != nullptr ? source->Length() : -1;
            if (loaded || (length >= 0 && (run.dataOffset < 0 || run.dataOffset > length ||
                                           length - run.dataOffset < bytes))) {
                // Sample by sample, so that copies in memory count and gaps fail clearly.
                for (SInt32 index = 0; index < run.sampleCount; ++index) {
                    std::vector<unsigned char> sample;
                    if (OSErr result = ReadSample(media, number + index, sample); result != noErr)
                        return result;
                    data.insert(data.end(), sample.begin(), sample.end());
                }
            } else {
                // The run lies whole in its source, so one read fetches it straight into the grown
                // buffer.
                const std::size_t at = data.size();
                data.resize(at + static_cast<std::size_t>(bytes));
                if (OSErr result =
                        source->Read(run.dataOffset, static_cast<std::size_t>(bytes), data.data() + at);
                    result != noErr)
                    return result;
            }
            // Sample numbers run on across the runs, and media.loaded and ReadSample are keyed by
            // them.
            number += run.sampleCount;
        }
    }
    return noErr;
}

// The data atom's header for data of a size: 8 bytes, or 16 with a 64-bit size.
std::vector<unsigned char> DataAtomHeader(UInt64 dataSize) {
    AtomWriter out;
    // Both forms count the header in the size: 100 bytes of data give 108 here.
    if (dataSize + 8 <= UINT32_MAX) {
        out.U32(static_cast<UInt32>(dataSize + 8));
        out.U32(Code("mdat"));
    } else {
        // A 32-bit size of 1 announces that the real size follows the type as 64 bits, which makes
        // the header 16 bytes long.
        out.U32(1);
        out.U32(Code("mdat"));
        out.U64(dataSize + 16);
    }
    return std::move(out.bytes());
}

} // namespace

// Builds both atoms in memory and writes no file; the caller has to place them at start in the
// order movieFirst names, or the chunk offsets will not match. If a sample cannot be read,
// flattened is left untouched.
OSErr FlattenMovie(const MovieRecord& movie, SInt64 start, bool movieFirst, FlattenedMovie& flattened) {
    std::vector<unsigned char> data;
    ChunkOffsets positions;
    try {
        if (OSErr result = GatherData(movie, data, positions); result != noErr) return result;
        const std::vector<unsigned char> header = DataAtomHeader(data.size());
        // With the movie atom first the data's place depends on the movie atom's size,
        // which depends only on whether the offsets need 64 bits: settle that, then build.
        SInt64 movieSize = 0;
        // Once set it stays set, so the movie atom can grow between passes but not shrink back,
        // and the loop settles.
        bool wide = false;
        // With the movie first, pass 0 learns the atom's size, pass 1 places the data behind it,
        // and pass 2 is needed only if pass 1 had to switch to 64-bit offsets and so made the atom
        // longer. The switch happens at most once, so three passes are enough.
        for (int pass = 0; pass < 3; ++pass) {
            const SInt64 base = start + (movieFirst ? movieSize : 0) + static_cast<SInt64>(header.size());
            // Tests the end of the data rather than the last chunk's start, so 64-bit offsets may
            // be chosen slightly before they are strictly needed.
            wide = wide || base + static_cast<SInt64>(data.size()) > static_cast<SInt64>(UINT32_MAX);
            ChunkOffsets placed = positions;
            for (auto& runs : placed)
                for (SInt64& offset : runs)
                    offset += base;
            flattened.movieAtom = BuildMovieAtom(movie, placed, wide);
            // With the data first the offsets do not depend on the movie atom, so one pass does.
            // Otherwise an unchanged size proves that the offsets just written were computed from
            // the right place.
            if (!movieFirst || static_cast<SInt64>(flattened.movieAtom.size()) == movieSize) break;
            movieSize = static_cast<SInt64>(flattened.movieAtom.size());
        }
        flattened.dataAtom = header;
        flattened.dataAtom.insert(flattened.dataAtom.end(), data.begin(), data.end());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

// Reads no sample bytes: the runs' offsets go into the chunk tables as they are, so they must
// already count from the start of the file that receives the atom.
OSErr MovieAtomInPlace(const MovieRecord& movie, std::vector<unsigned char>& movieAtom) {
    ChunkOffsets positions;
    bool wide = false;
    for (const auto& track : movie.tracks) {
        if (!track->hasMedia) continue;
        std::vector<SInt64>& runs = positions.emplace_back();
        for (const SampleRun& run : track->media.samples) {
            // An added run's offset counts from the start of the in-memory samples, not of a file,
            // so a movie with such runs has to go through FlattenMovie.
            if (run.added) return paramErr;
            runs.push_back(run.dataOffset);
            wide = wide || run.dataOffset > static_cast<SInt64>(UINT32_MAX);
        }
    }
    try {
        movieAtom = BuildMovieAtom(movie, positions, wide);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

} // namespace toolbox::quicktime
