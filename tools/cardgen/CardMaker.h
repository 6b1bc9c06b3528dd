#pragma once
// A memory card tree as the camera writes it, with short sample recordings:
// two-channel AVI and MOV files (video, audio, video), one single-stream AVI, and
// MP4 front/rear pairs in Movie_Front/Movie_Rear and RO_Front/RO_Rear, named with
// the FILE, EMER, MANU and PARK prefixes and the camera's date layout, each
// carrying the telemetry of one continuous simulated drive.
#include "TelemetryInject.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vistrak::cardgen {

struct TCardSpec {
    int iSeconds = 10;  // length of each recording
    QSize szFront{640, 360};
    QSize szRear{320, 180};
    int iRecordings = 8;
    int iFps = 30;
    // Encoder of the front channel ("libx264", "libx265") and of the rear (second stream
    // or rear file). AVI recordings are always H.264: AVI holds no HEVC.
    QString strFrontCodec = "libx264";
    QString strRearCodec = "libx264";
    QString strPreset = "veryfast";  // encoder preset; 4K HEVC wants "ultrafast" on small machines
    // One trip: every recording an MP4 front/rear pair of the normal type, each
    // starting where the one before ended, the frame numbers going on from file to
    // file (the drive's hard braking, a jolt, falls as in the mixed pattern).
    bool bTrip = false;
    // Wall-clock start of the oldest recording (local time of the camera).
    QDateTime dtStart{QDate(2024, 5, 22), QTime(12, 34, 56)};
    // Empty: the camera's own card. One of TelemetryLayoutNames() (ISO boxes and
    // tracks): every recording is a single-channel MP4 "yyyyMMdd_hhmmss_NF.mp4"
    // in the card's root folder with its telemetry in that layout. A freeGPS
    // layout named as the reader names it ("mp4-freegps" with status and
    // hemisphere letters, "mp4-freegps-compact"): the camera's card with its MP4
    // records in that layout; the card starts with one record without a fix, and
    // the compact records are listed in a "gps " atom.
    std::string strTelemetry;
    bool bSouth = false;  // ISO layouts: positions mirrored to the south
    bool bWest = false;   // and to the west
    // Where the drive starts (decimal degrees); unset: the road through Seoul.
    std::optional<std::pair<double, double>> ptDriveStart;
    // Name-family cards (CardFamilies.h): the number of channels each recording
    // has, every file showing its channel number; 0: the family's own files.
    int iChannels = 0;
};

struct TCardRecording {
    QString strContainer;      // "AVI", "MOV" or "MP4"
    std::string strTelemetry;  // the other camera layout of its telemetry, else empty
    QString strType;           // "FILE", "EMER", "MANU", "PARK"; MP4: "FILE" (Movie_) or "EMER" (RO_)
    QString strFront;          // full path of the (front) file
    QString strRear;           // full path of the rear MP4 file, else empty
    bool bTwoChannel = true;
    bool bHardBraking = false;  // the drive's emergency stop falls in this recording
    TMp4Layout mp4Layout = TMp4Layout::IndexAfterMvhd;
    QDateTime dtStart;       // wall clock at its first frame
    double dDriveStart = 0;  // seconds into the simulated drive
};

// The recordings a card of this params holds, oldest first (the first is a
// two-channel AVI), with their paths under dir. Writes nothing.
std::vector<TCardRecording> PlanCard(const QString& dir, const TCardSpec& params);

// True for an empty name and for every layout TCardSpec::strTelemetry takes.
bool KnownTelemetryLayout(const std::string& name);

// Writes the card under dir (created when missing). False with a reason in
// *error on failure. *made receives the recordings written.
bool MakeCard(const QString& dir, const TCardSpec& params, QString* error = nullptr,
              std::vector<TCardRecording>* made = nullptr);

}  // namespace vistrak::cardgen
