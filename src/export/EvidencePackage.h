#pragma once
// An evidence package: one folder holding what a range of a recording proves,
// made to be handed over as it is.
//   - the original recording files (front and rear) of every recording the
//     range touches, byte for byte, with their modification times;
//   - the clip of the range as the evidence export makes it, its GPX beside it,
//     and a still of each channel at each end of the range (EXIF as any still);
//   - report.pdf (EvidenceReport.h) in the chosen language;
//   - manifest.sha256: "<hex>  <name>" of every other file, as `sha256sum -c`
//     reads it.
// The package is built in a hidden folder beside the destination (same
// parent, so the last step is a rename) and renamed once complete: a failure
// or a cancel leaves nothing, and the destination must not exist yet.
//
// The job runs in the evidence queue like an export: everything happens on the
// event loop of the thread that made it (files are copied and hashed a piece
// each turn, the tool runs as a child process), with progress and Cancel.
#include "EvidenceJob.h"
#include "PathBytes.h"
#include "Snapshot.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace vistrak {

// The report's name and the manifest's inside the package.
inline constexpr const char* kReportName = "report.pdf";
inline constexpr const char* kManifestName = "manifest.sha256";

// "<recording's name without extension>_<mmss>-<mmss>_evidence": the window's
// name for a package folder.
QString DefaultPackageName(const QString& recordingPath, double from, double to);

class TEvidencePackageJob : public TEvidenceJob {
    Q_OBJECT
public:
    // clip: the evidence export's choices for the clip (channels, layout,
    // overlay, quality, sound) with the range in from/to (to < 0: the
    // recording's end) and the package folder in output. language: KOR, ENG
    // or JAP, the report's. gps and sensor data are read from the recording.
    TEvidencePackageJob(QString program, TEvidenceSource source, TEvidenceOptions clip, QString language,
                        QObject* parent = nullptr);
    // A range that runs through several recordings of a trip, a part each in
    // order (their fixes are read here); clip's own range is not used.
    TEvidencePackageJob(QString program, std::vector<TEvidencePart> parts, TEvidenceOptions clip, QString language,
                        QObject* parent = nullptr);
    ~TEvidencePackageJob() override;

    void Start() override;
    void Cancel() override;
    bool Running() const override { return m_started && !Done(); }

    // The files of the finished package, relative to its folder, sorted.
    QStringList Files() const { return m_files; }

private:
    QString Prepare();
    void Later(void (TEvidencePackageJob::*step)());
    void Fail(const QString& why);
    void Progress(double fraction);
    void CopyPiece();
    void StartClip();
    void StartStills(int end);
    void HashPiece();
    void WriteReport();
    bool WriteManifest(QString* why);

    QString m_language;
    QString m_tmpPath;                     // the hidden folder being filled
    std::unique_ptr<QTemporaryDir> m_tmp;  // removed with everything in it unless renamed
    // The range, one part a recording (a range in one recording: one part),
    // and each part's G-sensor samples.
    std::vector<TEvidencePart> m_range;
    std::vector<std::vector<TGSensorData>> m_accel;
    bool m_started = false;
    QElapsedTimer m_clock;
    // The range in seconds counted from the first recording's start, the
    // recordings after it following on at their lengths.
    double m_from = 0, m_to = 0;

    // Copy of the originals: source, destination, running hash.
    QStringList m_originals;
    TPathStandIns m_originalNames;  // what QFile opens for an original named with odd bytes
    int m_copyIndex = 0;
    std::unique_ptr<QFile> m_in, m_out;
    qint64 m_copyTotal = 0, m_copyDone = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};

    QPointer<TEvidenceJob> m_clip;
    QPointer<TSnapshotJob> m_snapshot;
    QList<QPair<QString, QString>> m_stills;  // file name and caption

    // Hashing of the files made here, a piece each turn.
    QStringList m_toHash;
    int m_hashIndex = 0;
    QHash<QString, QString> m_sums;  // file name to hex SHA-256
    QStringList m_files;
};

}  // namespace vistrak
