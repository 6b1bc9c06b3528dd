#pragma once
// The three container readers: each fills one catalogue record's GPS and
// G-sensor arrays from a recording and marks the record complete.
#include "ByteSource.h"
#include "FileData.h"

#include <atomic>
#include <string>

namespace vistrak {

// What a reader needs from its caller besides the file and the record.
struct TReaderEnv {
    // The folder of the program's log and traces (its own folder for a portable
    // copy, see ProgramFolders) with its trailing '/'. The AVI reader logs to
    // exePath + "DebugFile.txt", the MP4 reader traces to
    // exePath + "temp/ZOBRIK_<file name>.txt". Empty: no log or trace lines.
    std::string exePath;
    // When set and true, the reader stops between blocks with TReadCancelled.
    const std::atomic<bool>* stop = nullptr;
    // Receives the number of G-sensor samples once a reader has sized its arrays
    // (the main window's gintSensorCount). May be null.
    std::atomic<int>* sensorCount = nullptr;
};

// Upper bound on the samples (and GPS records) one recording may yield; a size
// field beyond it reads only this many. Real recordings hold a few thousand.
constexpr int64_t kMaxTelemetrySamples = 1 << 20;

// Each reader opens the file read-only (an open failure throws std::system_error
// before anything changed), reads, closes it and sets rec.bComplete last, on
// every path once the file is open; errors after the open (TReadCancelled,
// std::bad_alloc) are passed on after the flag is set.
//
// MOV: false only when the GPS box is too large (payload beyond 9,600 bytes);
// then no telemetry of either kind is read. A GPS box size below 8 gives no GPS
// samples and the G-sensor box is still read.
bool ReadMovTelemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env);
// AVI: false only when the file does not begin with "RIFF".
bool ReadAviTelemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env);
// MP4: nothing to refuse (a file without "freeGPS" tags gets no GPS samples).
// bProcessing is true while it works (and stays true after an open
// failure); a trace line "종료" is appended when it ends.
void ReadMp4Telemetry(const std::string& FileName, TFileData& rec, const TReaderEnv& env);

// The same readers over bytes already at hand (for fuzzing and tests); fileName
// only names the MP4 trace file.
bool ReadMovTelemetryFrom(TByteSource& src, TFileData& rec, const TReaderEnv& env);
bool ReadAviTelemetryFrom(TByteSource& src, TFileData& rec, const TReaderEnv& env);
void ReadMp4TelemetryFrom(TByteSource& src, const std::string& fileName, TFileData& rec, const TReaderEnv& env);

// Layout names a reader stores in TFileData::sLayout, shown by the command line
// tool and written to the diagnostic log.
inline constexpr const char* kLayoutAviChunks = "avi-gps0-gsen";
inline constexpr const char* kLayoutMovBoxes = "mov-gps0-gsen";
inline constexpr const char* kLayoutFreeGps = "mp4-freegps";
// "freeGPS" records with the time 16 bytes after the start of their box.
inline constexpr const char* kLayoutFreeGpsCompact = "mp4-freegps-compact";
// Other cameras' layouts in ISO media boxes, recognised by the file's structure.
inline constexpr const char* kLayoutFreeNmea = "iso-free-gps-3gf";     // "free" box: NMEA text and accelerations
inline constexpr const char* kLayoutUuidGps = "iso-uuid-semicircles";  // "uuid" box of 20-byte records
inline constexpr const char* kLayoutGpsBox = "iso-gps-box";            // "GPS " box of 36-byte records
inline constexpr const char* kLayoutGpmf = "iso-gpmd-track";           // GPMF metadata track
inline constexpr const char* kLayoutTextNmea = "iso-text-nmea";        // timed-text track of NMEA sentences

enum class TContainer { Unknown, Avi, Mov, Mp4 };
// By the path's extension (from the last dot), in any letter case.
TContainer ContainerOf(const std::string& path);
// The ISO box layouts over bytes at hand (for fuzzing and tests): picks the
// layout by structure and reads it as the file would be read (the G-sensor
// counts follow `container`), then marks the record complete. False when no
// layout was found; the record's arrays are then untouched.
bool ReadIsoLayoutTelemetryFrom(TByteSource& src, TContainer container, TFileData& rec, const TReaderEnv& env);

// Runs the reader the extension selects. For MP4 and MOV files a look at the
// box structure first picks one of the ISO box layouts above; a file with none
// of them (the camera's own files) goes to the MOV or MP4 reader unchanged. Throws std::invalid_argument for any
// other extension (without touching the record).
bool ReadTelemetryByExtension(const std::string& FileName, TFileData& rec, const TReaderEnv& env);

}  // namespace vistrak
