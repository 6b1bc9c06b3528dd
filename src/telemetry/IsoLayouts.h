#pragma once
// The telemetry layouts that live in ISO media boxes of other cameras' MP4 and
// MOV files, each recognised by the structure of the file, and their readers.
#include "IsoBoxes.h"
#include "LayoutSupport.h"

namespace vistrak::layout {

enum class TIsoLayout {
    None,
    FreeNmea,  // top-level "free" box with "gps " NMEA text and "3gf " accelerations
    UuidGps,   // "uuid" box 9b630f8d-6374-40ec-8204-bc5ff5091728 with 20-byte records
    GpsBox,    // "GPS " box (in "moov" or at the top level) with 36-byte records
    Gpmf,      // a "gpmd" metadata track
    TextNmea,  // a timed-text track with NMEA sentences
};

// Where the probe found the layout: the box holding the telemetry, or the movie
// box for the track layouts.
struct TProbe {
    TIsoLayout layout = TIsoLayout::None;
    iso::TBox box;
    iso::TBox moov;
    bool hasMoov = false;
};

// The layout of a file by its boxes: the top-level boxes, the children of
// "moov" and the handler and sample entry of each track. Reads only box headers
// and a few small boxes; None for a file with none of the layouts (the camera's
// own files included).
TProbe Probe(TByteSource& src);

const char* LayoutName(TIsoLayout layout);

// Each reader fills the record's arrays from the layout the probe found and sets
// sLayout. Those that return a bool give false, with the record untouched, when
// the file holds no telemetry of the layout after all (a timed-text track without
// NMEA sentences, say); the box of the uuid and "GPS " layouts is the telemetry
// itself, so their readers always fill the record.
bool ReadFreeNmea(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);
void ReadUuidGps(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);
void ReadGpsBox(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);
bool ReadGpmf(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);
bool ReadTextNmea(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);

// The reader of p.layout.
bool ReadProbed(TByteSource& src, const TProbe& p, TContainer c, TFileData& rec, const TReaderEnv& env);

// The movie's creation time in seconds since 1970 (from "mvhd"), 0 when unknown.
int64_t MovieCreationTime(TByteSource& src, const TProbe& p);

// Throws TReadCancelled when the caller asked to stop.
void CheckStop(const TReaderEnv& env);

constexpr uint8_t kUuidGps[16] = {0x9b, 0x63, 0x0f, 0x8d, 0x63, 0x74, 0x40, 0xec,
                                  0x82, 0x04, 0xbc, 0x5f, 0xf5, 0x09, 0x17, 0x28};

}  // namespace vistrak::layout
