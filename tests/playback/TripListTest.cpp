// The recording list grouped by trip, and the list's texts in each language,
// through the real windows on generated cards: the trip table follows every new
// source and filter change, its lengths (AVI, MOV and MP4 alike) and trips come
// from the worker, distances fill in once the telemetry is read.
#include "CardMaker.h"
#include "CatalogueController.h"
#include "FileData.h"
#include "NamingRules.h"
#include "PlaybackFixture.h"
#include "RecordingListModel.h"
#include "TelemetryLoader.h"
#include "TextTables.h"
#include "TripList.h"
#include "TripListModel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace vistrak::test {
namespace {

constexpr int kSeconds = 3;

// Two cards: one drive of four MP4 pairs, and the camera's mixed card of eight
// recordings (AVI, MOV, MP4; normal, event, manual, parking) that follow each
// other, 3 s each, on another day.
struct TListCards {
    QString trip, mixed;
    std::vector<cardgen::TCardRecording> tripMade, mixedMade;
    static const TListCards& Get()
    {
        static QTemporaryDir dir;
        static TListCards cards = [] {
            TListCards c;
            c.trip = dir.path() + "/trip";
            c.mixed = dir.path() + "/mixed";
            cardgen::TCardSpec params;
            params.iSeconds = kSeconds;
            params.szFront = {320, 180};
            params.szRear = {256, 144};
            params.iRecordings = 4;
            params.bTrip = true;
            params.dtStart = QDateTime(QDate(2024, 5, 23), QTime(8, 0, 0));
            QString error;
            EXPECT_TRUE(cardgen::MakeCard(c.trip, params, &error, &c.tripMade)) << error.toStdString();
            params.iRecordings = 8;
            params.bTrip = false;
            params.dtStart = QDateTime(QDate(2024, 5, 22), QTime(12, 34, 56));
            EXPECT_TRUE(cardgen::MakeCard(c.mixed, params, &error, &c.mixedMade)) << error.toStdString();
            return c;
        }();
        return cards;
    }
};

TTripList& TripList(TProgram& p)
{
    auto* list = p.Main().findChild<TTripList*>("tripList");
    EXPECT_NE(list, nullptr);
    return *list;
}

// The trip table as "start | length | recordings" lines.
QStringList Table(TProgram& p)
{
    QStringList rows;
    const QAbstractItemModel* m = p.Main().Ui().grdTrips->model();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << QString("%1 | %2 | %3")
                    .arg(m->data(m->index(r, TTripListModel::colStart)).toString(),
                         m->data(m->index(r, TTripListModel::colLength)).toString(),
                         m->data(m->index(r, TTripListModel::colCount)).toString());
    return rows;
}

// Waits until the worker is done and the table reads `expected`.
bool TableReads(TProgram& p, const QStringList& expected)
{
    return WaitFor([&] { return !TripList(p).Working() && Table(p) == expected; }, 15000);
}

TEST(TripList, SwitchGroupsTheListByTripAndLeavesItAsItWas)
{
    TProgram p;
    const TListCards& cards = TListCards::Get();
    ASSERT_TRUE(p.OpenFile(cards.trip));
    ASSERT_TRUE(p.WaitPlaying(0, cards.tripMade[0].strFront, 15000));
    TfrmMain& w = p.Main();
    QTableView* files = w.Ui().grdFiles;
    const QRect listPlace = files->geometry();
    ASSERT_FALSE(w.Ui().chkTrips->isChecked()) << "off by default";
    EXPECT_FALSE(w.Ui().grdTrips->isVisible());
    EXPECT_EQ(files->model()->rowCount(), 4);

    w.Ui().chkTrips->setChecked(true);
    ASSERT_TRUE(w.Ui().grdTrips->isVisible());
    ASSERT_TRUE(TableReads(p, {"2024-05-23 08:00:00 | 0:00:12 | 4"})) << Table(p).join('\n').toStdString();
    EXPECT_EQ(files->model()->rowCount(), 4) << "the recordings stay listed";
    EXPECT_LT(files->height(), listPlace.height());
    EXPECT_EQ(files->geometry().top(), w.Ui().grdTrips->geometry().bottom() + 3) << "the list goes on under the trips";
    EXPECT_GT(w.Ui().grdTrips->columnWidth(TTripListModel::colStart),
              w.Ui().grdTrips->fontMetrics().horizontalAdvance("2024-05-23 08:00:00"))
        << "the start shows whole";

    files->setCurrentIndex(files->model()->index(2, 1));
    QAbstractItemModel* trips = w.Ui().grdTrips->model();
    const QRect row = w.Ui().grdTrips->visualRect(trips->index(0, 1));
    QTest::mouseClick(w.Ui().grdTrips->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(p.Parts().list->FocusedRow(), 0) << "a trip's row focuses its first recording";

    w.Ui().chkTrips->setChecked(false);
    EXPECT_FALSE(w.Ui().grdTrips->isVisible());
    EXPECT_EQ(files->geometry(), listPlace);
}

TEST(TripList, TableFollowsEveryNewSourceAndFilterWhileGrouped)
{
    TProgram p;
    const TListCards& cards = TListCards::Get();
    TfrmMain& w = p.Main();
    ASSERT_TRUE(p.OpenFile(cards.trip));
    w.Ui().chkTrips->setChecked(true);
    // A new source while the trips of the first are still worked out: only the
    // new source's trips show.
    const auto open = [&](const QString& folder) {
        return w.CatalogueController().OpenSource(TSourceKind::Folder, folder);
    };
    ASSERT_TRUE(open(cards.mixed));
    struct TStep {
        const char* what;
        std::function<void()> act;
        QStringList table;
    };
    const TStep steps[] = {
        // Eight recordings of 3 s, one after the other: one trip of 24 s (the AVI
        // files among them have their length as the MOV and MP4 files do).
        {"mixed card", [] {}, {"2024-05-22 12:34:56 | 0:00:24 | 8"}},
        // The event AVI (12:35:05) and the event MP4 that follows it (12:35:08).
        {"event filter", [&] { w.Ui().chkEvent->setChecked(true); }, {"2024-05-22 12:35:05 | 0:00:06 | 2"}},
        // A single-channel AVI alone.
        {"parking filter", [&] { w.Ui().chkParking->setChecked(true); }, {"2024-05-22 12:35:14 | 0:00:03 | 1"}},
        {"all again", [&] { w.Ui().chkAll->setChecked(true); }, {"2024-05-22 12:34:56 | 0:00:24 | 8"}},
        {"the other card", [&] { ASSERT_TRUE(open(cards.trip)); }, {"2024-05-23 08:00:00 | 0:00:12 | 4"}},
        // Both cards in one folder: two trips, a day apart.
        {"both cards",
         [&] { ASSERT_TRUE(open(QFileInfo(cards.trip).path())); },
         {"2024-05-22 12:34:56 | 0:00:24 | 8", "2024-05-23 08:00:00 | 0:00:12 | 4"}},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_TRUE(TableReads(p, s.table)) << Table(p).join('\n').toStdString();
    }
    // Off, a new source, on again: the table is of the source listed now.
    w.Ui().chkTrips->setChecked(false);
    ASSERT_TRUE(open(cards.mixed));
    w.Ui().chkTrips->setChecked(true);
    EXPECT_TRUE(TableReads(p, {"2024-05-22 12:34:56 | 0:00:24 | 8"})) << Table(p).join('\n').toStdString();
}

TEST(TripList, DistancesFillInOnceTheTelemetryIsRead)
{
    TProgram p;
    const TListCards& cards = TListCards::Get();
    TfrmMain& w = p.Main();
    ASSERT_TRUE(p.OpenFile(cards.trip));
    w.Ui().chkTrips->setChecked(true);
    ASSERT_TRUE(TableReads(p, {"2024-05-23 08:00:00 | 0:00:12 | 4"}));

    // Every recording's telemetry read (the play run reads the first ones itself).
    TCatalogue& catalogue = w.Catalogue();
    for (int i = 0; i < catalogue.Count(); ++i)
        if (!catalogue[i].IsComplete()) w.Loader().Start(catalogue[i].Dir, i, "");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (int i = 0; i < catalogue.Count(); ++i)
                if (!catalogue[i].IsComplete()) return false;
            return true;
        },
        20000));
    std::vector<TGPSDATA> track;
    for (const cardgen::TCardRecording& r : cards.tripMade) {
        const int index = catalogue.FindFileDataIndex(r.strFront.toStdString());
        ASSERT_GE(index, 0);
        track.insert(track.end(), catalogue[index].arrGPSDATA.begin(), catalogue[index].arrGPSDATA.end());
    }
    const double metres = TrackDistanceM(track);
    ASSERT_GT(metres, 20) << "the drive moves";
    const QString expected = TTripListModel::DistanceText(metres);
    const QAbstractItemModel* m = w.Ui().grdTrips->model();
    const auto distance = [&] { return m->data(m->index(0, TTripListModel::colDistance)).toString(); };

    TripList(p).RefreshDistances();
    EXPECT_TRUE(WaitFor([&] { return !TripList(p).Working() && distance() == expected; }, 10000))
        << distance().toStdString() << " vs " << expected.toStdString();
    // Shown again, the table is worked out with them too.
    w.Ui().chkTrips->setChecked(false);
    w.Ui().chkTrips->setChecked(true);
    EXPECT_TRUE(WaitFor([&] { return !TripList(p).Working() && distance() == expected; }, 10000))
        << distance().toStdString();
}

TEST(TripList, LengthAndDistanceTexts)
{
    EXPECT_EQ(TTripListModel::LengthText(0), "0:00:00");
    EXPECT_EQ(TTripListModel::LengthText(3723999), "1:02:03");
    EXPECT_EQ(TTripListModel::DistanceText(-1), "");
    EXPECT_EQ(TTripListModel::DistanceText(849.6), "850 m");
    EXPECT_EQ(TTripListModel::DistanceText(12345), "12.3 km");
}

int TypeTag(const cardgen::TCardRecording& r)
{
    if (r.strType == "EMER") return kTagTypeEvent;
    if (r.strType == "MANU") return kTagTypeManual;
    if (r.strType == "PARK") return kTagTypeParking;
    return kTagTypeNormal;
}

TEST(ListLanguage, TypeValuesAndCaptionsFollowTheLanguageMenu)
{
    TProgram p;
    const TListCards& cards = TListCards::Get();
    TfrmMain& w = p.Main();
    ASSERT_TRUE(p.OpenFile(cards.mixed));
    ASSERT_EQ(w.Ui().grdFiles->model()->rowCount(), 8);
    w.Ui().chkTrips->setChecked(true);
    const QAbstractItemModel* files = w.Ui().grdFiles->model();
    const QAbstractItemModel* trips = w.Ui().grdTrips->model();
    // The mixed card lists its recordings in the order they were made.
    const auto types = [&] {
        QStringList out;
        for (int r = 0; r < files->rowCount(); ++r) out << files->data(files->index(r, colType)).toString();
        return out;
    };
    struct TLanguage {
        void (TfrmMain::*choose)();
        const char* code;
    };
    for (const TLanguage& l :
         {TLanguage{&TfrmMain::mnuKorClick, kLangKOR}, TLanguage{&TfrmMain::mnuJapClick, kLangJAP},
          TLanguage{&TfrmMain::mnuEngClick, kLangENG}, TLanguage{&TfrmMain::mnuKorClick, kLangKOR}}) {
        const QString lang = QString::fromLatin1(l.code);
        SCOPED_TRACE(l.code);
        (w.*l.choose)();
        QStringList expected;
        for (const cardgen::TCardRecording& r : cards.mixedMade) expected << w.TextTables().Text(lang, TypeTag(r));
        EXPECT_EQ(types(), expected) << types().join(", ").toStdString();
        EXPECT_EQ(files->headerData(colType, Qt::Horizontal).toString(), TfrmMain::ColumnCaptions(lang).value(3));
        EXPECT_EQ(trips->headerData(TTripListModel::colLength, Qt::Horizontal).toString(),
                  w.TextTables().Text(lang, 255));
        // A filter change lists the rows again, in the language chosen.
        w.Ui().chkNormal->setChecked(true);
        w.Ui().chkAll->setChecked(true);
        EXPECT_EQ(types(), expected) << "after a filter change: " << types().join(", ").toStdString();
    }
}

}  // namespace
}  // namespace vistrak::test
