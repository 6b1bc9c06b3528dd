#pragma once
// The creation time an MP4/MOV file's movie header ("mvhd" in "moov") holds: the
// date of recordings whose names carry none. A few small reads from the file's
// top-level boxes, so listing such names stays fast.
#include <cstdint>
#include <string>

namespace vistrak {

// Seconds from 1970-01-01 of the movie header's creation time. False when the
// file cannot be read, has no movie header, or the time is not set (zero).
bool ReadMovieCreationTime(const std::string& path, int64_t* secondsSince1970);

// The same as "yyyy-MM-dd hh:nn:ss", the fields as the file holds them (cameras
// write their own clock there, so no time zone is applied); empty without one.
std::string MovieCreationTimeText(const std::string& path);

}  // namespace vistrak
