// The evidence package with the real ffmpeg tool on the sample card: what the
// folder holds (byte-identical copies with their times, the clip, the GPX, the
// stills, the report, a manifest that `sha256sum -c` accepts), the report's
// text in each language (pdftotext, where installed), and that a refused,
// failed or cancelled package leaves nothing behind.
#include "EvidenceArguments.h"
#include "EvidenceCard.h"
#include "EvidencePackage.h"
#include "EvidenceSource.h"
#include "ExportFixture.h"
#include "FixAtPosition.h"
#include "TextTables.h"
#include "Version.h"
#include "WaitFor.h"

#include "MediaGen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace vistrak {
namespace {

using test::Card;
using test::RunTool;
using test::WaitFor;

constexpr int kFps = 30;

// Everything in a folder, hidden entries included.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `sha256sum -c manifest.sha256` inside the folder: its exit code and output.
int CheckManifest(const QString& folder, QByteArray* output)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("sha256sum", {"-c", kManifestName});
    p.waitForFinished(60000);
    *output = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The report's text, or nothing (with a note) where pdftotext is missing.
std::optional<QString> ReportText(const QString& pdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        std::cout << "[ NOTE     ] pdftotext is not installed (poppler-utils): the report's text is not checked\n";
        return std::nullopt;
    }
    // The fonts' shared glyphs come back as their compatibility forms (the "fi"
    // ligature, a Kangxi radical for an ideograph that looks the same): compared
    // as the same characters.
    return QString::fromUtf8(RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}))
        .normalized(QString::NormalizationForm_KC);
}

// The highest speed of the fixes the readout shows in [from, to).
int HighestSpeed(const std::vector<TGPSDATA>& gps, double from, double to)
{
    int best = 0;
    for (int64_t k = FixIndexAt(std::llround(from * 1e6)); k <= FixIndexAt(std::llround(to * 1e6) - 1); ++k)
        best = std::max(best, SpeedInUnit(gps[size_t(k)].usSpeed, 0));
    return best;
}

TEST(EvidencePackageTest, TheConsolesPackageHoldsTheRangeAndItsManifestChecks)
{
    ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
    QTemporaryDir parent;
    const QString dir = parent.filePath("case-17");
    const QString cli = QStringLiteral(VISTRAK_BIN_DIR) + "/vistrak-cli";
    int code = -1;
    const QByteArray printed = RunTool(
        cli, {"report", Card::Get().mp4Front, "--from", "2", "--to", "0:05", "--out", dir, "--lang", "eng"}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(QString::fromUtf8(printed).trimmed(), dir);
    EXPECT_EQ(Entries(parent.path()), QStringList{"case-17"}) << "no hidden folder is left beside it";

    const QString front = QFileInfo(Card::Get().mp4Front).fileName();
    const QString rear = QFileInfo(Card::Get().mp4Rear).fileName();
    const QString clip = QFileInfo(Card::Get().mp4Front).completeBaseName() + "_0002-0005";
    const QString stem = QFileInfo(Card::Get().mp4Front).completeBaseName();
    QStringList expected{front,
                         rear,
                         clip + ".mp4",
                         clip + ".gpx",
                         stem + "_00-02.000_FRONT.jpg",
                         stem + "_00-02.000_REAR.jpg",
                         stem + "_00-04.967_FRONT.jpg",
                         stem + "_00-04.967_REAR.jpg",
                         kReportName,
                         kManifestName};
    expected.sort();
    ASSERT_EQ(Entries(dir), expected);

    // The copies are the originals byte for byte, with their modification times.
    for (const QString& original : {Card::Get().mp4Front, Card::Get().mp4Rear}) {
        SCOPED_TRACE(original.toStdString());
        const QString copy = QDir(dir).filePath(QFileInfo(original).fileName());
        const QByteArray bytes = Bytes(original);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(Bytes(copy) == bytes);
        EXPECT_EQ(QFileInfo(copy).lastModified().toMSecsSinceEpoch(),
                  QFileInfo(original).lastModified().toMSecsSinceEpoch());
    }

    // The manifest names every other file, and sha256sum accepts it.
    QByteArray checked;
    EXPECT_EQ(CheckManifest(dir, &checked), 0) << checked.toStdString();
    EXPECT_EQ(checked.count(": OK\n"), expected.size() - 1) << checked.toStdString();
    const QStringList lines = QString::fromUtf8(Bytes(QDir(dir).filePath(kManifestName)))
                                  .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), expected.size() - 1);
    for (const QString& line : lines) {
        const QString name = line.mid(66);
        EXPECT_EQ(line.mid(64, 2), "  ");
        EXPECT_EQ(line.left(64),
                  QCryptographicHash::hash(Bytes(QDir(dir).filePath(name)), QCryptographicHash::Sha256).toHex());
    }
    // A changed byte is found.
    {
        QFile f(QDir(dir).filePath(rear));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        const char c = f.peek(1)[0];
        f.write(QByteArray(1, char(c ^ 1)));
    }
    EXPECT_NE(CheckManifest(dir, &checked), 0);
    EXPECT_TRUE(checked.contains(rear.toUtf8() + ": FAILED")) << checked.toStdString();

    // The clip: both channels side by side, the range from its first frame, with sound.
    EXPECT_EQ(test::StreamCount(QDir(dir).filePath(clip + ".mp4")), 2);
    const QImage first = QImage::fromData(RunTool("ffmpeg", {"-v", "error", "-i", QDir(dir).filePath(clip + ".mp4"),
                                                             "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-"}),
                                          "PNG");
    ASSERT_EQ(first.width(), 640 + 640);
    EXPECT_EQ(cardgen::DecodeFrameNumber(first.copy(0, 0, 640, 360)), 2 * kFps);
    // The stills at the range's ends: its first frame and its last.
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(QDir(dir).filePath(stem + "_00-02.000_FRONT.jpg"))), 2 * kFps);
    EXPECT_EQ(cardgen::DecodeFrameNumber(QImage(QDir(dir).filePath(stem + "_00-04.967_REAR.jpg"))), 5 * kFps - 1);
    EXPECT_EQ(Bytes(QDir(dir).filePath(clip + ".gpx")).count("<trkpt "), 4) << "fixes 1 to 4, shown from 2 s to 5 s";

    // The report names the recording, the camera's date and the highest speed.
    const std::vector<TGPSDATA> gps = ReadRecordingGps(Card::Get().mp4Front);
    ASSERT_GE(gps.size(), 6u);
    if (const auto text = ReportText(QDir(dir).filePath(kReportName))) {
        EXPECT_TRUE(text->contains(front)) << text->toStdString();
        EXPECT_TRUE(text->contains(rear));
        EXPECT_TRUE(text->contains(FixDateTimeText(gps[1]))) << "the date of the fix shown at 2 s";
        EXPECT_TRUE(text->contains(FixDateTimeText(gps[1]).left(10)));
        EXPECT_TRUE(text->contains(QString::number(HighestSpeed(gps, 2, 5)) + " km/h")) << text->toStdString();
        EXPECT_TRUE(text->contains("Maximum speed"));
        EXPECT_TRUE(text->contains(QStringLiteral("Vistrak %1").arg(VISTRAK_VERSION)));
        // Every other file's SHA-256 is in it.
        for (const QString& line : lines) {
            if (!line.endsWith(QString("  ") + kReportName)) {
                EXPECT_TRUE(text->contains(line.left(64))) << line.toStdString();
            }
        }
    }

    // A second package into the same folder is refused, and the first stays as it was.
    const QStringList before = Entries(dir);
    RunTool(cli, {"report", Card::Get().mp4Front, "--from", "2", "--to", "5", "--out", dir}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Entries(dir), before);
    EXPECT_EQ(Entries(parent.path()), QStringList{"case-17"});
}

class EvidencePackageJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Card::Get().error.empty()) << Card::Get().error;
        QString why;
        ASSERT_TRUE(ProbeEvidenceSource(Card::Get().mov, {}, &source, &why)) << why.toStdString();
    }

    // Runs a package to its end; returns the job's error text (empty: made).
    QString Make(const TEvidenceOptions& o, const QString& language, const QString& program = "ffmpeg")
    {
        TEvidencePackageJob job(program, source, o, language);
        bool done = false;
        QObject::connect(&job, &TEvidenceJob::finished, [&] { done = true; });
        job.Start();
        EXPECT_FALSE(done) << "finished is told from the event loop";
        EXPECT_TRUE(WaitFor([&] { return done; }));
        EXPECT_FALSE(job.Running());
        return job.Succeeded() ? QString() : job.ErrorText().isEmpty() ? QString("failed") : job.ErrorText();
    }

    TEvidenceSource source;
    QTemporaryDir parent;
};

TEST_F(EvidencePackageJobTest, TheReportSpeaksTheChosenLanguage)
{
    TTextTables texts;
    texts.LoadTextTables();
    for (const char* lang : {"KOR", "ENG", "JAP"}) {
        SCOPED_TRACE(lang);
        TEvidenceOptions o;
        o.from = 1;
        o.to = 4;
        o.channels = TEvidenceChannels::Front;
        o.overlay = {};
        o.output = parent.filePath(QString("mov-") + lang);
        ASSERT_EQ(Make(o, lang), QString());
        QByteArray checked;
        EXPECT_EQ(CheckManifest(o.output, &checked), 0) << checked.toStdString();
        // One channel: its stills only; the MOV holds both channels in one file.
        EXPECT_EQ(Entries(o.output).filter(".jpg").size(), 2);
        EXPECT_EQ(Entries(o.output).filter(".MOV", Qt::CaseInsensitive).size(), 1);
        if (const auto text = ReportText(QDir(o.output).filePath(kReportName))) {
            for (int tag : {300, 301, 305, 309}) {
                ASSERT_FALSE(texts.Text(lang, tag).isEmpty());
                EXPECT_TRUE(text->contains(texts.Text(lang, tag))) << tag << "\n" << text->toStdString();
            }
            EXPECT_TRUE(text->contains(QFileInfo(Card::Get().mov).fileName()));
        }
    }
}

TEST_F(EvidencePackageJobTest, ARefusedOrFailedPackageLeavesNothing)
{
    QTemporaryDir taken;
    ASSERT_TRUE(QDir(taken.path()).mkpath("case"));
    QFile file(parent.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* name;
        QString dir;
        double to;
        TEvidenceChannels channels;
        QString program;
        const char* why;  // part of the error text
    };
    const Case cases[] = {
        {"beyond the recording", parent.filePath("late"), 11, TEvidenceChannels::Front, "ffmpeg",
         "after the recording"},
        {"folder there already", taken.filePath("case"), 4, TEvidenceChannels::Front, "ffmpeg", "exists already"},
        {"parent is a file", parent.filePath("a-file/case"), 4, TEvidenceChannels::Front, "ffmpeg", "no folder"},
        // Root may write anywhere on a disk, but not into /proc.
        {"unwritable parent", "/proc/vistrak-package-test", 4, TEvidenceChannels::Front, "ffmpeg", "cannot make"},
        // The copies are made before the tool fails: they go too.
        {"tool missing", parent.filePath("no-tool"), 4, TEvidenceChannels::Both, parent.filePath("no-ffmpeg"), "clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing named after the package appears beside it (a listing of the
        // whole parent would not do for /proc).
        const QString above = QFileInfo(c.dir).absolutePath();
        const QString name = QFileInfo(c.dir).fileName();
        const QStringList before = Entries(above).filter(name);
        TEvidenceOptions o;
        o.from = 1;
        o.to = c.to;
        o.channels = c.channels;
        o.output = c.dir;
        const QString why = Make(o, "ENG", c.program);
        EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
        EXPECT_EQ(Entries(above).filter(name), before);
    }
    EXPECT_TRUE(Entries(taken.filePath("case")).isEmpty());
}

TEST_F(EvidencePackageJobTest, CancelWhileTheClipIsMadeLeavesNothing)
{
    TEvidenceOptions o;
    o.channels = TEvidenceChannels::Both;
    o.quality = TQualityPreset::High;
    o.overlay = {true, true, true, TCorner::BottomLeft, 0};
    o.output = parent.filePath("cancelled");
    TEvidencePackageJob job("ffmpeg", source, o, "ENG");
    double fraction = 0;
    bool done = false, ok = true;
    QObject::connect(&job, &TEvidenceJob::progress, [&](double f, double) { fraction = f; });
    QObject::connect(&job, &TEvidenceJob::finished, [&](bool r) {
        done = true;
        ok = r;
    });
    job.Start();
    // Past the copies, into the clip.
    ASSERT_TRUE(WaitFor([&] { return fraction > 0.3 || done; }));
    ASSERT_FALSE(done) << "the package ended before it could be cancelled";
    ASSERT_EQ(Entries(parent.path()).size(), 1) << "the hidden folder being filled";
    EXPECT_TRUE(Entries(parent.path())[0].startsWith(".cancelled."));
    job.Cancel();
    EXPECT_TRUE(done);
    EXPECT_FALSE(ok);
    EXPECT_EQ(job.ErrorText(), "cancelled");
    EXPECT_TRUE(Entries(parent.path()).isEmpty());
}

}  // namespace
}  // namespace vistrak
