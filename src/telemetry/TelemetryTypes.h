#pragma once
// GPS and G-sensor sample records as the readers fill them.
#include <cstdint>

namespace vistrak {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

struct TGPSDATA {
    double dwLat = 0;  // decimal degrees, 6 decimals
    double dwLon = 0;
    double lAltitude = 0;  // negative altitudes are stored as 0
    int32_t usSpeed = 0;   // km/h
    TDateTime sUTC = 0;    // the record's date and time; meaningful only with bTimed
    uint8_t byDirection = 0;
    uint8_t byValid = 0;
    uint8_t byVersion = 0;
    uint8_t byReserved = 0;
    int32_t wHour = 0, wMinute = 0, wSecond = 0, wYear = 0, wMonth = 0, wDay = 0;
    // True when the record carries a date and time that could be read, held in
    // sUTC. A fix without one has no time at all: no other time (today, the
    // epoch) stands in for it, and every output leaves its time out.
    bool bTimed = false;
};

// The empty sample: what a reader stores in place of a GPS record that it
// cannot decode, so that the fixes after it keep their second. A decoded
// record matches it only when it holds nothing: no time, no valid mark and the
// position 0, 0 (a MOV or AVI record of zeros); an MP4 record is kept only with
// a longitude beyond +-50 degrees or, where it carries status letters, with a
// fix, which at exactly 0, 0 is the position a receiver reports without one
// (and is stored as the empty sample).
inline bool IsEmptyFix(const TGPSDATA& g) { return g.byValid == 0 && !g.bTimed && g.dwLat == 0 && g.dwLon == 0; }

// One G-sensor sample in raw counts (16 counts = 1 G for MOV and AVI); also the
// element of the graph-point array, where only x, y and z are used.
struct TGSensorData {
    int32_t x = 0;  // left-right
    int32_t y = 0;  // front-rear
    int32_t z = 0;  // up-down
    int32_t min = 0;
    int32_t sec = 0;
    double dX = 0, dY = 0, dZ = 0;
};

}  // namespace vistrak
