#pragma once
// The "freeGPS" records of MP4 recordings, in the two layouts cameras write:
//
// - the long record: the time 44 bytes after the tag, then the status letter
//   ("A" fix, "V" no fix) and the hemisphere letters at 68 ... 70 (left unused
//   by older cameras), latitude, longitude (ddmm.mmmm floats) and speed at 72,
//   and five G-sensor samples (three 32-bit counts each) from 88;
// - the compact record: the time 12 bytes after the tag (16 after the start of
//   its box), the letters at 36, latitude, longitude, speed in knots and course
//   as floats from 40, and one G-sensor sample of three 32-bit values in 1/256 g
//   from 56.
//
// Which layout a record has is told by where its letters stand, record by record.
#include "FileData.h"

#include <cstddef>
#include <cstdint>

namespace vistrak {

enum class TFreeGpsLayout { None, Long, Compact };

// Bytes from the tag that each layout needs.
constexpr size_t kFreeGpsLongRecord = 148;
constexpr size_t kFreeGpsCompactRecord = 68;

// G-sensor counts per g of the long record; compact samples are converted to it
// so that both draw the same curves.
constexpr int kFreeGpsCountsPerG = 1000;
constexpr int kFreeGpsCompactCountsPerG = 256;

// The layout of the `have` bytes at r (r[0] is the "f" of the tag): Long when the
// long record is whole, Compact when its letters stand at 36 and the long
// record carries none, None when neither fits (a record cut by the end of the file).
TFreeGpsLayout FreeGpsLayoutOf(const uint8_t* r, size_t have);

// Decodes the record at r in the given layout into rec: its G-sensor samples,
// and a GPS sample when the record holds a fix. False, with nothing stored, when
// a value is too large to round (a damaged record).
bool AppendFreeGpsRecord(const uint8_t* r, TFreeGpsLayout layout, TFileData& rec);

// G-sensor samples a record of the layout adds.
constexpr int FreeGpsSamplesOf(TFreeGpsLayout layout) { return layout == TFreeGpsLayout::Long ? 5 : 1; }

}  // namespace vistrak
