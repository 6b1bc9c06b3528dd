#pragma once
// Edits of a finished MP4 whose movie box ("moov") is the last top-level box:
// boxes appended at the top level or inside the movie box, the movie's creation
// time, and whole timed-metadata or timed-text tracks added with their samples
// (in a media data box of their own after the movie box), so that players and
// probes see a real track.
#include <cstdint>
#include <string>
#include <vector>

namespace vistrak::cardgen {

// A box: 32-bit big-endian size, type, payload.
std::string IsoBox(const char* type, const std::string& payload);
// A full box: version and flags in front of the payload.
std::string IsoFullBox(const char* type, uint8_t version, uint32_t flags, const std::string& payload);
void PutBE16(std::string& b, uint16_t v);
void PutBE32u(std::string& b, uint32_t v);

struct TTrackSpec {
    std::string handler;      // "meta", "text"...
    std::string sampleEntry;  // the whole first stsd entry, a box ("gpmd", "tx3g"...)
    uint32_t timescale = 1000;
    std::vector<std::string> samples;
    std::vector<uint32_t> durations;  // one per sample, in timescale units
};

// Appends a top-level box at the end of the file.
bool AppendTopLevelBox(const std::string& path, const std::string& box, std::string* error);

// Rewrites the movie box with `box` as its last child and, when utcSeconds > 0,
// the movie's creation and modification times set to it (seconds since 1970).
bool AddMovieChild(const std::string& path, const std::string& box, int64_t utcSeconds, std::string* error);

// Puts a top-level box right before the movie box (which moves up; the media
// data it points into stays where it is) and sets the creation time likewise.
bool InsertBeforeMovie(const std::string& path, const std::string& box, int64_t utcSeconds, std::string* error);

// Adds the track (the next free track number) with its samples, and sets the
// movie's creation time as AddMovieChild does.
bool AddTrack(const std::string& path, const TTrackSpec& track, int64_t utcSeconds, std::string* error);

}  // namespace vistrak::cardgen
