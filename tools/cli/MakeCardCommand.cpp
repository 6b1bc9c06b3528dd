// vistrak-cli make-card DIR [--seconds N] [--front WxH] [--rear WxH] [--recordings N]
//                       [--telemetry LAYOUT] [--hemispheres NE|NW|SE|SW] [--start LAT,LON]
//                       [--family NAME[,NAME...]] [--fps N] [--codec h264|hevc]
//                       [--rear-codec h264|hevc] [--preset NAME] [--trip] [--channels N]
#include "CardFamilies.h"
#include "CardMaker.h"
#include "CliCommand.h"

#include <QRegularExpression>
#include <cstdio>

namespace {

// Accepts digits, a lower-case x and digits, with both sides even and at least 16: "1280x720"
// passes, "1281x720" and "8x8" do not. A number too large for int converts to 0 and fails the
// minimum. size is written before the check, so a caller must not use it after false.
bool ParseSize(const std::string& text, QSize& size)
{
    const auto m = QRegularExpression("^(\\d+)x(\\d+)$").match(QString::fromStdString(text));
    if (!m.hasMatch()) return false;
    size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    return size.width() >= 16 && size.height() >= 16 && size.width() % 2 == 0 && size.height() % 2 == 0;
}

// "LAT,LON" in decimal degrees, within the globe.
bool ParsePlace(const std::string& text, std::optional<std::pair<double, double>>& place)
{
    // No spaces, plus signs or bare trailing points: "37.5,-122" matches, "37.5, -122" and "37.,5"
    // do not.
    const auto m = QRegularExpression(R"(^(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)$)").match(QString::fromStdString(text));
    if (!m.hasMatch()) return false;
    const double lat = m.captured(1).toDouble(), lon = m.captured(2).toDouble();
    // The limits stop one degree short of the poles and of the 180 degree meridian, so a latitude
    // of 89.5 is refused although it exists.
    if (lat < -89 || lat > 89 || lon < -179 || lon > 179) return false;
    // Set only after both checks, so a refused text leaves place unchanged.
    place = std::make_pair(lat, lon);
    return true;
}

// Both bounds are included. value is overwritten even on failure (0 for text that is no number or
// does not fit an int), so the caller has to stop on false.
bool ParseCount(const std::string& text, int& value, int min, int max)
{
    bool ok = false;
    value = QString::fromStdString(text).toInt(&ok);
    return ok && value >= min && value <= max;
}

// The families of --family: "default" (the camera's own card), the name families
// of CardFamilies.h, or "all" for every one of them.
bool ParseFamilies(const std::string& text, QStringList& families)
{
    // "default" is not one of the name families, so it is added by hand, in front; "all" therefore
    // writes the camera's own card first.
    const QStringList known = QStringList{"default"} + vistrak::cardgen::FamilyNames();
    // Names are appended, so a repeated --family adds to the earlier ones. An empty item, as after
    // the comma in "rec,", is not a known name and fails the whole list.
    for (const QString& name : QString::fromStdString(text).split(',')) {
        if (name == "all") {
            families += known;
        } else if (known.contains(name)) {
            families += name;
        } else {
            return false;
        }
    }
    // Keeps the first of equal names: "rec,all" makes rec first, then the others in their usual
    // order, and no card is written twice.
    families.removeDuplicates();
    return !families.isEmpty();
}

// "h264" or "hevc" to the ffmpeg encoder that writes it.
bool ParseCodec(const std::string& text, QString& encoder)
{
    // "h265" is taken as another spelling of "hevc". encoder stays untouched when the text is
    // neither.
    if (text == "h264") encoder = "libx264";
    else if (text == "hevc" || text == "h265") encoder = "libx265";
    else return false;
    return true;
}

// Compares the exact lower-case name; presets slower than medium are refused. preset is changed
// only on a match.
bool ParsePreset(const std::string& text, QString& preset)
{
    static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium"};
    for (const char* p : kPresets)
        if (text == p) {
            preset = p;
            return true;
        }
    return false;
}

// Reads the arguments in its own loop and stops at the first bad one. All checks come before any
// writing: arguments, folder, then each family against the channel count. Only then are the cards
// made, one family after the other.
int RunMakeCard(const std::vector<std::string>& args)
{
    vistrak::cardgen::TCardSpec params;
    std::string dir;
    QStringList families;
    bool rearCodecGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Each option with a value tests this, so one standing last without its value matches no
        // branch and ends up as a bad argument instead of reading past the end of args.
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        // The ++i consumes the value, so the loop does not look at it again as an argument of its
        // own.
        if (a == "--seconds" && hasValue) ok = ParseCount(args[++i], params.iSeconds, 1, 3600);
        else if (a == "--recordings" && hasValue) ok = ParseCount(args[++i], params.iRecordings, 1, 500);
        else if (a == "--trip") params.bTrip = true;
        else if (a == "--front" && hasValue) ok = ParseSize(args[++i], params.szFront);
        else if (a == "--rear" && hasValue) ok = ParseSize(args[++i], params.szRear);
        else if (a == "--telemetry" && hasValue) {
            params.strTelemetry = args[++i];
            // Empty text is turned down here without asking KnownTelemetryLayout.
            ok = !params.strTelemetry.empty() && vistrak::cardgen::KnownTelemetryLayout(params.strTelemetry);
        } else if (a == "--hemispheres" && hasValue) {
            const std::string& h = args[++i];
            // Only these four pairs pass. The flags below are set even for a wrong text, which
            // does no harm because the run then ends. "SW" sets both, "NE" neither; the size test
            // keeps h[1] from being read on a shorter text.
            ok = h == "NE" || h == "NW" || h == "SE" || h == "SW";
            params.bSouth = h[0] == 'S';
            params.bWest = h.size() == 2 && h[1] == 'W';
        } else if (a == "--start" && hasValue) ok = ParsePlace(args[++i], params.ptDriveStart);
        else if (a == "--family" && hasValue) ok = ParseFamilies(args[++i], families);
        else if (a == "--fps" && hasValue) ok = ParseCount(args[++i], params.iFps, 1, 120);
        else if (a == "--codec" && hasValue) {
            // The rear follows the front unless it is named on its own.
            ok = ParseCodec(args[++i], params.strFrontCodec);
            // Makes the order of the two options irrelevant: "--rear-codec h264 --codec hevc" and
            // the reverse both give an hevc front and an h264 rear, while --codec hevc alone sets
            // both.
            if (ok && !rearCodecGiven) params.strRearCodec = params.strFrontCodec;
        } else if (a == "--rear-codec" && hasValue) {
            ok = ParseCodec(args[++i], params.strRearCodec);
            rearCodecGiven = true;
        } else if (a == "--preset" && hasValue) ok = ParsePreset(args[++i], params.strPreset);
        else if (a == "--channels" && hasValue) ok = ParseCount(args[++i], params.iChannels, 1, 8);
        else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
        else ok = false;
        // a still refers to the option even after ++i, so for "--fps 0" the message names --fps,
        // not 0.
        if (!ok) {
            std::fprintf(stderr, "make-card: bad argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "make-card: no folder given\n");
        return 2;
    }
    // A channel count picks the letters family when no family is named.
    if (families.isEmpty()) families << (params.iChannels > 0 ? "letters" : "default");
    // All families are checked before the first card is written, so a bad combination leaves
    // nothing behind in the folder.
    for (const QString& family : families) {
        QString why;
        // This also stops "--family all" with --channels, because "all" includes "default".
        if (family == "default" && params.iChannels > 0) {
            std::fprintf(stderr, "make-card: --channels is for the --family cards; the camera's own card has its "
                                 "front and rear\n");
            return 2;
        }
        // Asked for every family, also when no count was given; why then explains a refusal.
        if (!vistrak::cardgen::FamilyTakesChannels(family, params.iChannels, &why)) {
            std::fprintf(stderr, "make-card: --channels %d: %s\n", params.iChannels, qPrintable(why));
            return 2;
        }
    }
    const QString folder = QString::fromStdString(dir);
    // Cards are made in the order of the list. If one fails the run ends with 1, and the files of
    // the families before it are already written and printed.
    for (const QString& family : families) {
        QString error;
        if (family == "default") {
            std::vector<vistrak::cardgen::TCardRecording> made;
            if (!vistrak::cardgen::MakeCard(folder, params, &error, &made)) {
                std::fprintf(stderr, "make-card: %s\n", qPrintable(error));
                return 1;
            }
            for (const auto& r : made) {
                std::printf("%s\n", qPrintable(r.strFront));
                // A recording without a rear file has an empty name here, and printing it would
                // put a blank line into the list of files.
                if (!r.strRear.isEmpty()) std::printf("%s\n", qPrintable(r.strRear));
            }
        } else {
            std::vector<vistrak::cardgen::TFamilyFile> made;
            if (!vistrak::cardgen::MakeFamilyCard(folder, family, params, &error, &made)) {
                std::fprintf(stderr, "make-card: %s\n", qPrintable(error));
                return 1;
            }
            for (const auto& f : made) std::printf("%s\n", qPrintable(f.strPath));
            // Notes are not part of made, so their paths are worked out from the same folder,
            // family and params as the card. Calling it with other values would print paths that
            // do not belong to this card.
            for (const auto& note : vistrak::cardgen::PlanFamilyNotes(folder, family, params))
                std::printf("%s\n", qPrintable(note.strPath));
        }
    }
    return 0;
}

// The option list appears here, in the help below and in RunMakeCard's loop; the three have to be
// kept alike by hand.
vistrak::cli::CliCommand makeCardCommand{
    "make-card",
    "make-card DIR [--seconds N] [--front WxH] [--rear WxH] [--recordings N] [--telemetry LAYOUT] "
    "[--hemispheres NE|NW|SE|SW] [--start LAT,LON] [--family NAME[,NAME...]] "
    "[--fps N] [--codec h264|hevc] [--rear-codec h264|hevc] [--preset NAME] [--trip] [--channels N]",
    &RunMakeCard,
    "Writes a sample card into DIR: pairs of front and rear recordings with telemetry,\n"
    "named and laid out as the camera does, and prints the files it made.\n"
    "\n"
    "  --seconds N     length of each recording\n"
    "  --front WxH     picture size of the front channel\n"
    "  --rear WxH      picture size of the rear channel\n"
    "  --recordings N  number of recordings (sixcam: of its RecentClips drive, at least 2)\n"
    "  --telemetry LAYOUT  another camera's telemetry. iso-free-gps-3gf,\n"
    "                  iso-uuid-semicircles, iso-gps-box, iso-gpmd-track,\n"
    "                  iso-gpmd-track-gps9, iso-text-nmea: single-channel MP4 files\n"
    "                  named yyyyMMdd_hhmmss_NF.mp4 with telemetry in LAYOUT;\n"
    "                  mp4-freegps (with status and hemisphere letters),\n"
    "                  mp4-freegps-compact: the camera's card with its MP4 records\n"
    "                  in that layout\n"
    "  --hemispheres NE|NW|SE|SW  where an ISO layout's drive lies (default NE)\n"
    "  --start LAT,LON where the drive starts, in decimal degrees\n"
    "  --family NAMES  cards of other cameras' file names, one or more of sequence, letters,\n"
    "                  prefixed, rec, channels, counter, sixcam; default is the camera's own\n"
    "                  card, all writes every one of them into DIR (a card that mixes cameras).\n"
    "                  sixcam: SixCam/RecentClips, SavedClips and SentryClips of a car with\n"
    "                  up to six cameras (front, back, left and right repeater and pillar),\n"
    "                  every channel at the --front size and --codec, each event folder with its\n"
    "                  event.json\n"
    "  --fps N         frames per second (30)\n"
    "  --codec C       h264 or hevc for the front (and the rear, unless --rear-codec)\n"
    "  --rear-codec C  h264 or hevc for the rear channel\n"
    "  --preset NAME   encoder preset, ultrafast to medium (veryfast); ultrafast for 4K HEVC\n"
    "  --trip          one drive: front/rear MP4 pairs that follow each other, the\n"
    "                  frame numbers going on from file to file\n"
    "  --channels N    channels of each recording of a --family card, every file showing\n"
    "                  its channel number (front 0, rear 1, interior 2, ...) and name, at\n"
    "                  the --fps, codecs and preset given: sequence and letters 2 or 3 (3:\n"
    "                  an interior file beside every front/rear pair), prefixed and rec 2,\n"
    "                  sixcam 4 to 6 (6 when not given); without --family: letters"};

}  // namespace
