// Movies imported from other containers through libavformat: AVI, MPEG-4, Matroska, DV,
// MPEG program, transport and elementary streams. Each audio or video stream becomes one
// track; every packet the demuxer reads becomes one sample, its bytes kept in memory (a
// container's packets need not lie contiguously in the file), its duration in the
// stream's time base, its sync flag from the demuxer's key flag. Descriptions come from
// codec_mapping.h.
#pragma once

#include "quicktime/movie_records.h"

#include <span>
#include <string_view>

namespace toolbox::quicktime {

// The demuxers of one kind of importer.
enum class ContainerKind { Video, Mpeg };

// Whether libavformat recognises bytes (the start of a file) as a container of the kind
// read by the named demuxer ("avi", "mov", "matroska", "dv", "mpeg", "mpegts",
// "mpegvideo"...).
bool RecognisesContainer(std::span<const unsigned char> bytes, ContainerKind kind, std::string_view demuxer);

// Imports the container's streams into movie; badFileFormat when the bytes are no such
// container or hold no stream a track can be made of.
OSErr ImportVideoContainer(std::span<const unsigned char> bytes, MovieRecord& movie);
OSErr ImportMpegStream(std::span<const unsigned char> bytes, MovieRecord& movie);
// Whether bytes begin like a movie file of our own structure, and the import of one.
bool RecognisesMovieFile(std::span<const unsigned char> bytes);
OSErr ImportMovieFile(std::span<const unsigned char> bytes, MovieRecord& movie);

} // namespace toolbox::quicktime
