/*
 * Runs the background telemetry loader over small recordings built byte by byte in a temporary
 * folder, and checks what ends up in the catalogue and the log. The builders put a known number of
 * records into MOV, AVI or MP4 bytes, and Card writes them to disk and lists them in its
 * catalogue. A typical test passes Start the current recording's path and index and the next one's
 * path, waits with WaitComplete, then calls Cancel. The wait has to come first, because Cancel
 * stops a running pass and could leave the next recording unread. The loader fills the catalogue
 * that Card owns, so each card is declared before its loader and outlives it.
 */
#include "Fixture.h"
#include "TelemetryLoader.h"

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

using namespace vistrak;
using namespace vistrak::test;

namespace {

Bytes MovBytes(int gpsRecords, int samples, size_t lead = 1000)
{
    Bytes gps;
    for (int i = 0; i < gpsRecords; ++i) gps += GpsRec{}.Encode();
    // Both sizes are big-endian and count their own 8 bytes of size and tag. Two GPS records give
    // 8 + 32 * 2 = 72. Seven samples give 8 + 3 * 7 = 29; the four zero bytes ahead of the samples
    // are not counted, so (29 - 8) / 3 gives back 7.
    return Filler(lead) + BE32(8 + 32 * gpsRecords) + "gps0" + gps + BE32(8 + 3 * samples) + "gsen" + Bytes(4, '\0') +
           Bytes(3 * samples, '\x02') + Filler(8);
}

// Unlike the MOV sizes, the little-endian size after the tag counts the samples alone: 5 samples
// give 15. A larger lead pushes the samples deeper into the file.
Bytes AviBytes(int samples, size_t lead = 1000)
{
    return "RIFF" + LE32(0) + "AVI " + Filler(lead) + "gsen" + LE32(3 * samples) + Bytes(3 * samples, '\x01');
}

// Each record yields one fix and five G-sensor samples when read, so 3 records come back as 3 and
// 15. Filler separates the records, so they do not lie back to back.
Bytes Mp4Bytes(int records)
{
    Bytes b = Filler(500);
    for (int i = 0; i < records; ++i) b += Mp4Rec{}.Encode() + Filler(100);
    return b;
}

// An index from Add fits both paths and catalogue as long as the catalogue is not cleared, since
// each call appends one entry to both.
struct Card {
    TempDir dir;
    TCatalogue catalogue;
    std::vector<std::string> paths;
    // Adds a recording file and its record; returns its index.
    int Add(const std::string& name, const Bytes& content)
    {
        const std::string path = dir.Write(name, content);
        paths.push_back(path);
        catalogue.Append(name, path);
        return catalogue.Count() - 1;
    }
    // Reads from the card's own folder, so it sees the loader's log only if the loader was given
    // that same folder.
    std::string Log() const { return dir.Read("DebugFile.txt"); }
    const TFileData& operator[](int i) const { return catalogue[i]; }
};

}  // namespace

TEST(Loader, CurrentMp4ThenNextMov)
{
    Card card;
    const int cur = card.Add("2019_0615_103045_001A.MP4", Mp4Bytes(3));
    const int next = card.Add("FILE190615-103145.MOV", MovBytes(2, 7));
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[cur], cur, card.paths[next]);
    ASSERT_TRUE(loader.WaitComplete(cur, std::chrono::milliseconds(5)));
    EXPECT_EQ(card[cur].arrGPSDATA.size(), 3u);
    EXPECT_EQ(card[cur].arrGSENDATA.size(), 15u);
    // The next recording is read after the current one in the same pass, so it needs its own wait
    // before Cancel.
    loader.WaitComplete(next, std::chrono::milliseconds(5));
    loader.Cancel();  // joins the ended pass
    EXPECT_EQ(card[next].arrGPSDATA.size(), 2u);
    EXPECT_EQ(card[next].arrGSENDATA.size(), 7u);
    EXPECT_EQ(loader.SensorCount(), 7);  // the recording read last
    // Comparing the whole text also proves the order of the two lines and that nothing else was
    // logged.
    EXPECT_EQ(card.Log(), "Thread 1: " + card.paths[cur] + "\r\ngstrNextFrontFile : " + card.paths[next] + "\r\n");
    EXPECT_EQ(CountLines(card.dir.Read("temp/ZOBRIK_2019_0615_103045_001A.MP4.txt"), "종료"), 1);
}

TEST(Loader, LastRowReadsOnlyTheCurrentRecording)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.MOV", MovBytes(1, 3));
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[cur], cur, "");
    loader.WaitComplete(cur, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_EQ(card[cur].arrGSENDATA.size(), 3u);
    EXPECT_EQ(card.Log(), "Thread 1: " + card.paths[cur] + "\r\n");
}

TEST(Loader, CompleteRecordsAreNotReadAgain)
{
    struct Case {
        const char* name;
        bool currentDone, nextDone;
        bool logsCurrent, logsNext;
    };
    const Case cases[] = {
        {"next already complete", false, true, true, false},
        {"current read ahead before", true, false, false, true},
        {"both complete", true, true, false, false},
    };
    for (const Case& c : cases) {
        Card card;
        const int cur = card.Add("FILE190615-103045.MOV", MovBytes(1, 3));
        const int next = card.Add("FILE190615-103145.MOV", MovBytes(1, 4));
        // Marking the record complete without giving it data makes a skipped reading visible: the
        // array stays at 0, although the file holds 3 samples.
        if (c.currentDone) card.catalogue[cur].SetComplete();
        if (c.nextDone) card.catalogue[next].SetComplete();
        MyThreadData loader(card.catalogue, card.dir.Path());
        loader.Start(card.paths[cur], cur, card.paths[next]);
        loader.WaitComplete(cur, std::chrono::milliseconds(5));
        loader.WaitComplete(next, std::chrono::milliseconds(5));
        loader.Cancel();
        EXPECT_EQ(card.Log().find("Thread 1: ") != std::string::npos, c.logsCurrent) << c.name;
        EXPECT_EQ(card.Log().find("gstrNextFrontFile : ") != std::string::npos, c.logsNext) << c.name;
        EXPECT_EQ(card[cur].arrGSENDATA.size(), c.currentDone ? 0u : 3u) << c.name;
        EXPECT_EQ(card[next].arrGSENDATA.size(), c.nextDone ? 0u : 4u) << c.name;
    }
}

TEST(Loader, DeletedFileEndsCompleteAndEmpty)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.AVI", AviBytes(5));
    const int next = card.Add("FILE190615-103145.AVI", AviBytes(6));
    // Removed only after Add, so the catalogue still lists a path that can no longer be opened.
    std::filesystem::remove(card.paths[cur]);
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[cur], cur, card.paths[next]);
    loader.WaitComplete(cur, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_TRUE(card[cur].arrGSENDATA.empty());
    EXPECT_TRUE(card[cur].arrGPSDATA.empty());
    // The error ends the pass: the next recording waits until it becomes current.
    EXPECT_FALSE(card[next].IsComplete());
    EXPECT_EQ(card.Log().find("gstrNextFrontFile"), std::string::npos);
}

TEST(Loader, ExtensionsInAnyCase)
{
    for (const char* name : {"FILE190615-103045.mov", "FILE190615-103045.MOV", "FILE190615-103045.MoV"}) {
        Card card;
        const int cur = card.Add(name, MovBytes(1, 2));
        MyThreadData loader(card.catalogue, card.dir.Path());
        loader.Start(card.paths[cur], cur, "");
        loader.WaitComplete(cur, std::chrono::milliseconds(5));
        loader.Cancel();
        EXPECT_EQ(card[cur].arrGSENDATA.size(), 2u) << name;
    }
    Card card;
    const int avi = card.Add("FILE190615-103045.aVi", AviBytes(4));
    const int mp4 = card.Add("2019_0615_103045_001a.mp4", Mp4Bytes(1));
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[avi], avi, card.paths[mp4]);
    // Waiting for the second recording is enough, as the pass reaches it only after the first.
    loader.WaitComplete(mp4, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_EQ(card[avi].arrGSENDATA.size(), 4u);
    EXPECT_EQ(card[mp4].arrGSENDATA.size(), 5u);
}

TEST(Loader, UnknownNextPathIsSkipped)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.MOV", MovBytes(1, 2));
    MyThreadData loader(card.catalogue, card.dir.Path());
    // Start takes an index for the current recording only; the next one is just a path, and this
    // one matches no record in the catalogue.
    loader.Start(card.paths[cur], cur, card.dir.Path() + "not-listed.MOV");
    loader.WaitComplete(cur, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_EQ(card.Log().find("gstrNextFrontFile"), std::string::npos);
}

TEST(Loader, LogThatCannotBeWrittenDoesNotStopReading)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.MOV", MovBytes(1, 2));
    const int next = card.Add("FILE190615-103145.AVI", AviBytes(3));
    // Only the log folder is missing; the recordings keep their full paths in the card's folder
    // and can still be opened.
    MyThreadData loader(card.catalogue, card.dir.Path() + "no-such-folder/");
    loader.Start(card.paths[cur], cur, card.paths[next]);
    loader.WaitComplete(next, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_EQ(card[cur].arrGSENDATA.size(), 2u);
    EXPECT_EQ(card[next].arrGSENDATA.size(), 3u);
}

TEST(Loader, ARecordIsReadByOnePassOnly)
{
    // The user starts the next recording while the first pass still reads it
    // ahead: the AVI reader logs one size line per reading, so one line means
    // one reading.
    Card card;
    const int a = card.Add("FILE190615-103045.MOV", MovBytes(1, 2));
    // The 8 MiB in front of the samples lengthen the reading, so that the second Start is likely
    // to come while it still runs. The checks below hold as well if it has already ended.
    const int b = card.Add("FILE190615-103145.AVI", AviBytes(11, 8 << 20));
    const int c = card.Add("FILE190615-103245.MOV", MovBytes(1, 5));
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[a], a, card.paths[b]);
    loader.WaitComplete(a, std::chrono::milliseconds(1));
    loader.Start(card.paths[b], b, card.paths[c]);
    loader.WaitComplete(b, std::chrono::milliseconds(1));
    loader.WaitComplete(c, std::chrono::milliseconds(1));
    loader.Cancel();
    EXPECT_EQ(CountLines(card.Log(), "intTotalGSENSize : 11"), 1);
    EXPECT_EQ(card[b].arrGSENDATA.size(), 11u);
    EXPECT_EQ(card[c].arrGSENDATA.size(), 5u);
}

TEST(Loader, CancelStopsAndJoinsBeforeTheCatalogueIsCleared)
{
    Card card;
    // With 16 MiB to get through and no wait before Cancel, the pass is likely to be stopped
    // midway. How much was read is left unchecked, since it depends on timing.
    const int big = card.Add("FILE190615-103045.AVI", AviBytes(3, 16 << 20));
    const int next = card.Add("FILE190615-103145.MOV", MovBytes(1, 2));
    MyThreadData loader(card.catalogue, card.dir.Path());
    loader.Start(card.paths[big], big, card.paths[next]);
    loader.Cancel();
    EXPECT_FALSE(loader.Busy());
    card.catalogue.Clear();  // safe now: no pass holds an index
    EXPECT_EQ(card.catalogue.Count(), 0);
    // The loader can be used again for a new catalogue.
    const int again = card.Add("FILE190615-103245.MOV", MovBytes(1, 6));
    // Clear empties the catalogue but not paths, so the new record has index 0 while its path is
    // the third entry. Indexing paths with it would pick the first file.
    loader.Start(card.paths.back(), again, "");
    loader.WaitComplete(again, std::chrono::milliseconds(5));
    loader.Cancel();
    EXPECT_EQ(card[again].arrGSENDATA.size(), 6u);
}

TEST(Loader, DestroyingAnEndedLoaderIsHarmless)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.MOV", MovBytes(1, 2));
    {
        MyThreadData loader(card.catalogue, card.dir.Path());
        loader.Start(card.paths[cur], cur, "");
        loader.WaitComplete(cur, std::chrono::milliseconds(5));
        while (loader.Busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loader.Cancel();
        // The second call finds no pass left to join and must simply return.
        loader.Cancel();
    }
    EXPECT_TRUE(card[cur].IsComplete());
    MyThreadData idle(card.catalogue, card.dir.Path());
    // The argument is a record index, not a time. No pass was started and the catalogue holds one
    // record, so the call has to return false instead of waiting.
    EXPECT_FALSE(idle.WaitComplete(5));
}

TEST(Loader, ReportsEachRecordItReadsOnceItIsComplete)
{
    Card card;
    const int cur = card.Add("FILE190615-103045.MOV", MovBytes(2, 3));
    const int next = card.Add("FILE190615-103145.AVI", AviBytes(4));
    const int broken = card.Add("FILE190615-103245.MOV", Bytes());
    MyThreadData loader(card.catalogue, card.dir.Path());
    // Guards reports, which the callback fills while a pass runs and the test reads at the end.
    std::mutex lock;
    std::vector<std::pair<int, bool>> reports;  // index, complete when reported
    loader.SetOnRecordRead([&](int index) {
        std::lock_guard<std::mutex> guard(lock);
        // The state is sampled inside the callback, so a report made before the record was
        // complete would show up as false.
        reports.emplace_back(index, card[index].IsComplete());
    });
    loader.Start(card.paths[cur], cur, card.paths[next]);
    loader.WaitComplete(next, std::chrono::milliseconds(5));
    loader.Start(card.paths[broken], broken, "");  // a file that cannot be read is reported too
    loader.WaitComplete(broken, std::chrono::milliseconds(5));
    // A record is complete before it is reported, so WaitComplete may return ahead of the last
    // callback. Joining the pass here comes before reports is compared.
    loader.Cancel();
    // The callback refers to lock and reports, which are declared after the loader and so
    // destroyed before it; clearing it leaves no dangling references behind.
    loader.SetOnRecordRead({});
    std::lock_guard<std::mutex> guard(lock);
    const std::vector<std::pair<int, bool>> expected{{cur, true}, {next, true}, {broken, true}};
    EXPECT_EQ(reports, expected);
}
