// Feeds arbitrary bytes to the movie reader as the data of a 'ptr ' reference, as a movie
// file or a media archive's movie would arrive. A refused movie must leave no movie; an
// accepted one must answer every query on its tracks and media, fetch or refuse each
// sample, walk its sample times to the end, and map its descriptions to codecs.
#include "quicktime/codec_mapping.h"

#include <toolbox/memory.h>
#include <toolbox/movies.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Most samples fetched and sample times walked per track, so one input stays quick.
constexpr SInt32 kMostSamples = 256;

void Exercise(Movie movie) {
    GetMovieDuration(movie);
    Rect box;
    GetMovieBox(movie, &box);
    GetMovieNaturalBoundsRect(movie, &box);
    Handle item = NewHandle(0);
    GetUserDataItem(GetMovieUserData(movie), item, MakeFourCharCode("ctyp"), 0);
    for (SInt32 index = 1; index <= GetMovieTrackCount(movie); ++index) {
        Track track = GetMovieIndTrack(movie, index);
        if (track == nullptr) std::abort();
        if (GetMovieTrack(movie, GetTrackID(track)) == nullptr) std::abort();
        GetTrackReference(track, kTrackReferenceChapterList, 1);
        GetUserDataItem(GetTrackUserData(track), item, kUserDataName, 1);
        Media media = GetTrackMedia(track);
        if (media == nullptr) std::abort();
        OSType type = 0;
        unsigned char name[256];
        GetMediaHandlerDescription(media, &type, name, nullptr);
        QTAtomContainer properties = NewHandle(0);
        GetMediaPropertyAtom(media, properties);
        DisposeHandle(properties);
        for (SInt32 description = 1; description <= GetMediaSampleDescriptionCount(media); ++description) {
            GetMediaSampleDescription(media, description, reinterpret_cast<SampleDescriptionHandle>(item));
            toolbox::quicktime::CodecChoice choice;
            toolbox::quicktime::CodecOfDescription(
                type, std::vector<unsigned char>(*item, *item + GetHandleSize(item)), choice);
        }
        const SInt32 samples = std::min(GetMediaSampleCount(media), kMostSamples);
        for (SInt32 number = 1; number <= samples; ++number) {
            TimeValue time = -1, duration = 0;
            SampleNumToMediaTime(media, number, &time, &duration);
            GetMediaSample(media, item, 1 << 20, nullptr, time, nullptr, nullptr, nullptr, nullptr, 1,
                           nullptr, nullptr);
        }
        TimeValue time = 0;
        GetTrackNextInterestingTime(track, nextTimeMediaSample | nextTimeEdgeOK, 0, 0x10000, &time, nullptr);
        for (SInt32 step = 0; step < kMostSamples && time >= 0; ++step) {
            TrackTimeToMediaTime(time, track);
            const TimeValue previous = time;
            GetTrackNextInterestingTime(track, nextTimeMediaSample, time, 0x10000, &time, nullptr);
            if (time >= 0 && time <= previous) std::abort(); // the walk must move forward
        }
    }
    DisposeHandle(item);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    PointerDataRefRecord record{const_cast<unsigned char*>(data), static_cast<Size>(size)};
    Handle reference = nullptr;
    if (PtrToHand(&record, &reference, sizeof record) != noErr) return 0;
    Movie movie = nullptr;
    const OSErr result = NewMovieFromDataRef(&movie, 0, nullptr, reference, PointerDataHandlerSubType);
    if ((result == noErr) != (movie != nullptr)) std::abort();
    if (movie != nullptr) {
        Exercise(movie);
        DisposeMovie(movie);
    }
    DisposeHandle(reference);
    return 0;
}
