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
//   sixcam    a car with four to six cameras: SixCam/RecentClips/yyyy-MM-dd_hh-mm-ss-<channel>.mp4
//             with the channels front, back, left_repeater, right_repeater, left_pillar,
//             right_pillar (channel numbers 0 to 5), TCardSpec::iRecordings recordings (at
//             least 2) of one drive; then SavedClips/<time>/ with two recordings, the
//             second without its right_repeater, and SentryClips/<time>/ with one, each
//             folder named by its first recording's start and holding an event.json;
//             it starts an hour after the card's start, so its names never meet the
//             channels family's on a card of every family
// Recording k starts k × the recording length after the card's start. One recording
// per channel is encoded per card and copied under each name; counter names are
// encoded one by one for their creation times. Each file's own time is the end of
// its recording, as a camera leaves it when it closes the file.
//
// With a channel count (TCardSpec::iChannels) every file shows its channel number
// (TMediaSpec::iChannelNumber: front 0, rear 1, interior 2) and its channel's name,
// and is written at the card's frame rate, codecs and preset: sequence and letters
// take 2 or 3 channels (3: an interior ...I beside every front/rear pair; letters
// with 2 leaves out its interior), prefixed and rec 2, sixcam 4 to 6 (the first
// channels of its order; 6 when not given). sixcam files always show their number and
// name, every channel at the front size. The other families keep their channels.
#include "CardMaker.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace vistrak::cardgen {

// The family names, in the order "all" writes them.
QStringList FamilyNames();
bool IsFamilyName(const QString& name);

// True when a card of `family` can have `channels` channels (0: its own files);
// false with the reason in *error.
bool FamilyTakesChannels(const QString& family, int channels, QString* error = nullptr);

struct TFamilyFile {
    QString strPath;             // full path
    int iChannel = 0;            // written from this channel's recording: 0 front, 1 rear, 2.. the others
    QDateTime dtStart;           // start of its recording (also the creation time of a counter name)
    bool bCreationTime = false;  // the container carries dtStart as its creation time
};

// The files a card of `family` holds under dir. Writes nothing; empty for an unknown family.
std::vector<TFamilyFile> PlanFamily(const QString& dir, const QString& family, const TCardSpec& params);

// A text file a family's card holds beside its recordings (sixcam's event.json).
struct TFamilyNote {
    QString strPath;    // full path
    QByteArray baText;  // its whole content, UTF-8
};

// The text files a card of `family` holds under dir. Writes nothing.
std::vector<TFamilyNote> PlanFamilyNotes(const QString& dir, const QString& family, const TCardSpec& params);

// Writes the family's card under dir (created when missing): the recordings of
// PlanFamily and the notes of PlanFamilyNotes. False with a reason in *error on
// failure; *made receives the recordings written.
bool MakeFamilyCard(const QString& dir, const QString& family, const TCardSpec& params, QString* error = nullptr,
                    std::vector<TFamilyFile>* made = nullptr);

}  // namespace vistrak::cardgen
