// cQTMovie's CREATEWIRES: lists the movie's wired actions that talk to the application, so
// that the author can attach handlers to them (authoring build; the playback build's does
// nothing). Sprite tracks first, then Flash tracks; of each, only media whose property
// container's first root child of type 105 is exactly one byte, not 0 (the media has
// actions). Every sample, in time order, is scanned (movies/wire_scan.h): a sprite sample
// as an atom container, a Flash sample as a Flash file, which must be an uncompressed one
// (else paramErr, -50, with the wires reported before staying reported). Each action found
// goes to self as INSERTNUMBERWIRE(number, text) or INSERTMESSAGEWIRE(text).
//
// A sample description whose 32-bit word at byte 20 is not 0 names a data decompressor
// (data_codecs.h): the sample is then its uncompressed size (32-bit big-endian) and the
// compressed data. A size above kLargestInflatedSample counts as a block that cannot be
// allocated (12). When no decompressor of that subtype opens, the default one must (else
// its code is raised); it is closed again and the sample is scanned as stored.
//
// The answer is CONTROLLERDATA (NONE: nothing is scanned). The sends run qel code, which
// may end the element's record: after each sample the record must still be self's, else
// kRuntimeFailure.
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"

#if OSTREL_AUTHORING

#include <toolbox/atom_containers.h>
#include <toolbox/data_codecs.h>
#include <toolbox/image_compression.h>
#include <toolbox/memory.h>
#include <toolbox/movies.h>
#include <toolbox/owned.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "movies/controller_record.h"
#include "movies/wire_scan.h"
#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace {

using namespace filmix::movies;

constexpr OSType kSpriteMediaType = MakeFourCharCode("sprt");
constexpr OSType kFlashMediaType = MakeFourCharCode("flsh");
constexpr QTAtomType kHasActionsAtomType = 105;
constexpr std::size_t kDecompressorTypeOffset = 20; // in the sample description
constexpr UInt32 kLargestInflatedSample = 16 * 1024 * 1024;

// Sends what the scans find to self. Texts become STRINGs of their bytes.
class ElementWires final : public WireSink {
  public:
    explicit ElementWires(qel::Machine* machine) : machine_(machine) {}
    void NumberWire(std::int32_t number, std::string_view text) override {
        const qel::Value string = StringOf(text);
        qel::fqSend(machine_, Q_INSERTNUMBERWIRE, vessa::selfOf(machine_),
                    {qel::makeInteger(number), string});
    }
    void MessageWire(std::string_view text) override {
        const qel::Value string = StringOf(text);
        qel::fqSend(machine_, Q_INSERTMESSAGEWIRE, vessa::selfOf(machine_), {string});
    }

  private:
    // A new STRING made from the text as a length-prefixed string (the scans never report
    // more than 255 bytes).
    qel::Value StringOf(std::string_view text) const {
        std::array<unsigned char, 256> pascal{};
        pascal[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), 255));
        std::copy_n(text.begin(), pascal[0], pascal.begin() + 1);
        fqFromPascalString(machine_, pascal.data());
        return machine_->accumulator;
    }
    qel::Machine* machine_;
};

std::span<const unsigned char> BytesOf(Handle handle) {
    return {reinterpret_cast<const unsigned char*>(*handle), std::size_t(GetHandleSize(handle))};
}

OwnedHandle NewEmptyHandle(qel::Machine* machine) {
    OwnedHandle handle(NewHandle(0));
    if (handle == nullptr) fqJump(machine, qel::kOutOfMemory);
    return handle;
}

// Whether the media declares actions (see the file comment).
bool HasActions(qel::Machine* machine, Media media) {
    OwnedHandle properties = NewEmptyHandle(machine);
    vessa::checkStatus(machine, GetMediaPropertyAtom(media, properties.get()));
    const toolbox::quicktime::AtomContainerView container(BytesOf(properties.get()));
    const QTAtom flag = container.FindChildByIndex(kParentAtomIsContainer, kHasActionsAtomType, 1, nullptr);
    std::span<const unsigned char> data;
    return flag != 0 && container.GetAtomData(flag, data) == noErr && data.size() == 1 && data[0] != 0;
}

// The sample's bytes to scan: as stored, or inflated into `inflated` (see the file comment).
std::span<const unsigned char> ScannedBytes(qel::Machine* machine, Handle sample, Handle description,
                                            std::vector<unsigned char>& inflated) {
    const std::span<const unsigned char> stored = BytesOf(sample);
    const std::span<const unsigned char> described = BytesOf(description);
    const OSType decompressorType = described.size() >= kDecompressorTypeOffset + 4
                                        ? ReadBigEndian32(described.data() + kDecompressorTypeOffset)
                                        : 0;
    if (decompressorType == 0) return stored;
    ComponentInstance opened = nullptr;
    if (OpenADefaultComponent(DataDecompressorComponentType, decompressorType, &opened) != noErr) {
        // None of that kind: the default one must open; it is not used.
        vessa::checkStatus(machine, OpenADefaultComponent(DataDecompressorComponentType, 0, &opened));
        CloseComponent(opened);
        return stored;
    }
    const OwnedComponent decompressor(opened);
    if (stored.size() < 4) fqJump(machine, codecBadDataErr);
    const UInt32 size = ReadBigEndian32(stored.data());
    if (size > kLargestInflatedSample) fqJump(machine, qel::kOutOfMemory);
    inflated = vessa::buffer<std::vector<unsigned char>>(machine, size);
    vessa::checkStatus(machine, DataCodecDecompress(decompressor.get(), stored.data() + 4,
                                                    UInt32(stored.size() - 4), inflated.data(), size));
    return inflated;
}

// Scans the sample at the media time of mediaType's media.
void ScanSample(qel::Machine* machine, Media media, OSType mediaType, TimeValue mediaTime, WireSink& sink) {
    OwnedHandle sample = NewEmptyHandle(machine);
    OwnedHandle description = NewEmptyHandle(machine);
    vessa::checkStatus(machine, GetMediaSample(media, sample.get(), 0, nullptr, mediaTime, nullptr, nullptr,
                                               reinterpret_cast<SampleDescriptionHandle>(description.get()),
                                               nullptr, 1, nullptr, nullptr));
    std::vector<unsigned char> inflated;
    const std::span<const unsigned char> bytes =
        ScannedBytes(machine, sample.get(), description.get(), inflated);
    if (mediaType == kSpriteMediaType)
        WalkWireAtoms(toolbox::quicktime::AtomContainerView(bytes), sink);
    else
        vessa::checkStatus(machine, ScanFlashFile(bytes, sink));
}

// Every sample of the track, in time order; the record must still be self's after each.
void ScanTrack(qel::Machine* machine, const ControllerRecord* record, Track track, OSType mediaType,
               WireSink& sink) {
    TimeValue time = 0;
    SInt16 flags = nextTimeMediaSample | nextTimeEdgeOK;
    for (;;) {
        TimeValue next = -1;
        GetTrackNextInterestingTime(track, flags, time, WrappingLong2Fix(1), &next, nullptr);
        if (next < 0 || (flags == nextTimeMediaSample && next <= time)) return;
        ScanSample(machine, GetTrackMedia(track), mediaType, TrackTimeToMediaTime(next, track), sink);
        if (RecordOfSelf(machine) != record) fqJump(machine, qel::kRuntimeFailure);
        time = next;
        flags = nextTimeMediaSample;
    }
}

} // namespace

// CREATEWIRES: see the file comment. Answers CONTROLLERDATA.
QEL_NATIVE(cQTMovieCreateWires) {
    const ControllerRecord* record = RecordOfSelf(machine);
    if (record == nullptr) return;
    ElementWires sink(machine);
    for (OSType mediaType : {kSpriteMediaType, kFlashMediaType}) {
        // Tracks are counted again each time: qel code may have changed the movie.
        for (SInt32 index = 1; index <= GetMovieTrackCount(record->movie); ++index) {
            Track track = GetMovieIndTrackType(record->movie, index, mediaType, movieTrackMediaType);
            if (track == nullptr || !HasActions(machine, GetTrackMedia(track))) continue;
            ScanTrack(machine, record, track, mediaType, sink);
        }
    }
    RecordOfSelf(machine);
}

#else

// The playback build lists no wires.
QEL_NATIVE(cQTMovieCreateWires) {
    vessa::answerNone(machine);
}

#endif
