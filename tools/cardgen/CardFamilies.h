#pragma once
// Cards of other cameras' name families: short playable MP4 recordings laid out
// with each family's file names, folders and channels (the layouts the catalogue
// knows from src/catalogue/NameProfiles.h):
//   sequence  DCIM/Movie/yyyy_MMdd_hhnnss_NNNNF.MP4 + ...R.MP4, event copies in DCIM/Movie/RO/
//   letters   Record/yyyyMMdd_hhnnss_XY.mp4 (N, E, P, M; F, R and an interior I),
//             and one event rear whose front is missing
//   prefixed  Normal|Event/Front/NO|EV...F.MP4 with the rear in the sibling Back/,
//             Parking/PA...F.MP4 with its rear beside it
//   rec       cont_rec, evt_rec, manual_rec, parking_rec with REC_, EVT_, MAN_, PARK_ _F/_R
//             pairs, and a REC_ front in evt_rec
//   channels  TeslaCam-style RecentClips/ (front, back and two side channels),
//             SavedClips/<time>/ and SentryClips/<time>/ (front and back)
//   counter   GX010001.MP4, GX020001.MP4 (its next chapter) and GRMN0001.MP4, dated
//             only by the creation time in the container
// Recording k starts k × the recording length after the card's start. One front
// and one rear recording are encoded per card and copied under each name; counter
// names are encoded one by one for their creation times. Each file's own time is
// the end of its recording, as a camera leaves it when it closes the file.
#include "CardMaker.h"

#include <QStringList>
#include <vector>

namespace vistrak::cardgen {

// The family names, in the order "all" writes them.
QStringList FamilyNames();
bool IsFamilyName(const QString& name);

struct TFamilyFile {
    QString strPath;             // full path
    bool bRear = false;          // written from the rear recording
    QDateTime dtStart;           // start of its recording (also the creation time of a counter name)
    bool bCreationTime = false;  // the container carries dtStart as its creation time
};

// The files a card of `family` holds under dir. Writes nothing; empty for an unknown family.
std::vector<TFamilyFile> PlanFamily(const QString& dir, const QString& family, const TCardSpec& params);

// Writes the family's card under dir (created when missing). False with a reason
// in *error on failure; *made receives the files written.
bool MakeFamilyCard(const QString& dir, const QString& family, const TCardSpec& params, QString* error = nullptr,
                    std::vector<TFamilyFile>* made = nullptr);

}  // namespace vistrak::cardgen
