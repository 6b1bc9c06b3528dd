/*
 * Recognises recording names of several camera layouts and derives from a name its date, type and
 * channel, and the names of the files recorded beside it. Each matcher runs a TCursor over the
 * name; the cursor remembers a failure, so the matcher reads the whole layout and asks only at the
 * end whether it fitted. The resulting TNameMatch carries the place of the channel mark, which
 * PartnerName swaps to name another channel's file. The searches for rear and extra files test
 * such names through the caller's exists function.
 */
#include "NameProfiles.h"

#include "NamingRules.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace vistrak {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Reads a name from left to right; every step fails once one has failed.
class TCursor {
public:
    // Only a reference is kept, so the string must outlive the cursor; the matchers pass their own
    // parameter, never a temporary.
    explicit TCursor(const std::string& s) : m_s(s) {}

    // n digits as a number (-1 on failure).
    int Digits(size_t n)
    {
        // A failed step leaves m_pos where it was. Callers here ask for at most 6 digits, which
        // fits an int.
        if (!m_ok || m_pos + n > m_s.size()) return Fail();
        int v = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = m_s[m_pos + i];
            if (c < '0' || c > '9') return Fail();
            v = v * 10 + (c - '0');
        }
        m_pos += n;
        return v;
    }
    // Digits of any count from `least` to `most`, as many as stand there.
    bool DigitRun(size_t least, size_t most)
    {
        // Counts up to one digit more than allowed, so that too long a run shows: with 3 to 4
        // allowed, 12345 gives n = 5 and fails, instead of taking 1234 and leaving the 5 for the
        // next step.
        size_t n = 0;
        while (m_ok && m_pos + n < m_s.size() && n < most + 1 && m_s[m_pos + n] >= '0' && m_s[m_pos + n] <= '9') ++n;
        if (!m_ok || n < least || n > most) return Fail() >= 0;
        m_pos += n;
        return true;
    }
    bool Literal(const char* text)
    {
        const size_t n = std::strlen(text);
        // compare() clips the stretch to the end of the name, so a name that ends too early
        // compares unequal. It would throw for a start beyond the end, but m_pos advances only
        // over characters already checked.
        if (!m_ok || m_s.compare(m_pos, n, text) != 0 || m_pos + n > m_s.size()) return Fail() >= 0;
        m_pos += n;
        return true;
    }
    // The first of `choices` standing here (exact case); -1 when none.
    int OneOf(std::initializer_list<const char*> choices)
    {
        if (!m_ok) return -1;
        int i = 0;
        // The matchers use the returned index to choose the type or channel, often from a parallel
        // table, so reordering a list means reordering its table. A choice that is a prefix of a
        // later one would hide it.
        for (const char* c : choices) {
            const size_t n = std::strlen(c);
            if (m_pos + n <= m_s.size() && m_s.compare(m_pos, n, c) == 0) {
                m_pos += n;
                return i;
            }
            ++i;
        }
        return Fail();
    }
    // The rest of the name is exactly `ext`, letters compared without regard to case.
    bool EndsWithExtension(const char* ext)
    {
        // Compares the whole rest, so anything between the channel mark and the extension, as in
        // F(1).MP4, makes the name fail.
        if (!m_ok || !EqualNoCase(m_s.substr(m_pos), ext)) return Fail() >= 0;
        m_pos = m_s.size();
        return true;
    }
    size_t Pos() const { return m_pos; }
    bool Ok() const { return m_ok; }

private:
    int Fail()
    {
        m_ok = false;
        return -1;
    }
    const std::string& m_s;
    size_t m_pos = 0;
    bool m_ok = true;
};

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyy-MM-dd hh:nn:ss" of valid fields, else empty.
std::string DateTimeText(int y, int mo, int d, int h, int mi, int s)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes days below. A failed cursor step gives -1, which
    // these range checks refuse as well.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1) return {};
    if (d > ((mo == 2 && IsLeapYear(y)) ? 29 : days[mo - 1])) return {};
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

// The last `count` parts of a folder path (with trailing separator), the last first.
std::vector<std::string> LastFolderParts(const std::string& folder, size_t count)
{
    std::vector<std::string> parts;
    size_t end = folder.size();
    // Without this the first part found would be empty. With / as the separator, /a/Front/ starts
    // at end = 8, finds the slash at 2 and yields Front, then yields a, and stops as end becomes
    // 0.
    if (end > 0 && folder[end - 1] == kPathSep) --end;
    while (parts.size() < count && end > 0) {
        const size_t slash = folder.rfind(kPathSep, end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        parts.push_back(folder.substr(begin, end - begin));
        if (slash == std::string::npos) break;
        end = slash;
    }
    return parts;
}

// Looks at the last folder part alone, without regard to case. RO_ is a prefix test, while the
// other marks must be the whole name: RO_1 counts, ROAD does not.
bool FolderMarksEvent(const std::string& folder)
{
    const std::vector<std::string> last = LastFolderParts(folder, 1);
    if (last.empty()) return false;
    const std::string& name = last[0];
    if (EqualNoCase(name.substr(0, 3), "RO_")) return true;
    for (const char* mark : {"RO", "Event", "Events", "EMER", "Emergency", "Locked"})
        if (EqualNoCase(name, mark)) return true;
    return false;
}

int RecFolderType(const std::string& folder)
{
    const std::vector<std::string> last = LastFolderParts(folder, 1);
    if (last.empty()) return kTagTypeNormal;
    if (EqualNoCase(last[0], "evt_rec")) return kTagTypeEvent;
    if (EqualNoCase(last[0], "manual_rec")) return kTagTypeManual;
    if (EqualNoCase(last[0], "parking_rec")) return kTagTypeParking;
    return kTagTypeNormal;  // cont_rec and any other folder
}

// The nearer of the last two parts wins. With / as the separator, SavedClips/ and SavedClips/x/
// give manual, but SavedClips/x/y/ is normal. Unlike in RecFolderType, the letter case must match.
int ClipFolderType(const std::string& folder)
{
    for (const std::string& part : LastFolderParts(folder, 2)) {
        if (part == "SavedClips") return kTagTypeManual;
        if (part == "SentryClips") return kTagTypeParking;
    }
    return kTagTypeNormal;
}

// For 2024_0131_101500_0001F.MP4 the mark stands at 21, with a three-digit sequence at 20, so its
// position is taken from the cursor and not fixed.
TNameMatch MatchDatedSequence(const std::string& n, const std::string& folder)
{
    TCursor c(n);
    const int y = c.Digits(4);
    c.Literal("_");
    // Declarators are evaluated from left to right, so the month is read before the day; Digits
    // calls written as arguments of DateTimeText would have no fixed order.
    const int mo = c.Digits(2), d = c.Digits(2);
    c.Literal("_");
    const int h = c.Digits(2), mi = c.Digits(2), s = c.Digits(2);
    c.Literal("_");
    c.DigitRun(3, 4);
    const size_t mark = c.Pos();
    const int ch = c.OneOf({"F", "R", "I"});
    c.EndsWithExtension(".MP4");
    TNameMatch m;
    // Must come before channels[ch], since ch is -1 after a failed step. DateTimeText also turns
    // down names whose digits fit but whose date does not, such as month 13.
    if (!c.Ok() || (m.dateTime = DateTimeText(y, mo, d, h, mi, s)).empty()) return {};
    static const TNameChannel channels[] = {TNameChannel::Front, TNameChannel::Rear, TNameChannel::Interior};
    m.family = TNameFamily::DatedSequence;
    m.channel = channels[ch];
    m.typeTag = FolderMarksEvent(folder) ? kTagTypeEvent : kTagTypeNormal;
    m.markPos = mark;
    m.markLen = 1;
    return m;
}

// In 20240131_101500_EF.mp4 the E at 16 selects the type and the F at 17 the channel. Only the F
// is the mark, so a partner name keeps the type letter.
TNameMatch MatchTypeLetters(const std::string& n)
{
    TCursor c(n);
    const int y = c.Digits(4), mo = c.Digits(2), d = c.Digits(2);
    c.Literal("_");
    const int h = c.Digits(2), mi = c.Digits(2), s = c.Digits(2);
    c.Literal("_");
    const int type = c.OneOf({"N", "E", "P", "M"});
    const size_t mark = c.Pos();
    const int ch = c.OneOf({"F", "R", "I"});
    c.EndsWithExtension(".mp4");
    TNameMatch m;
    if (!c.Ok() || (m.dateTime = DateTimeText(y, mo, d, h, mi, s)).empty()) return {};
    static const int tags[] = {kTagTypeNormal, kTagTypeEvent, kTagTypeParking, kTagTypeManual};
    static const TNameChannel channels[] = {TNameChannel::Front, TNameChannel::Rear, TNameChannel::Interior};
    m.family = TNameFamily::TypeLetters;
    m.channel = channels[ch];
    m.typeTag = tags[type];
    m.markPos = mark;
    m.markLen = 1;
    return m;
}

// The six counter digits must be present but are not stored in the match. They stay in the partner
// name, so front and rear pair up only when their counters are equal.
TNameMatch MatchPrefixedCounter(const std::string& n)
{
    TCursor c(n);
    const int type = c.OneOf({"NO", "EV", "PA"});
    const int y = c.Digits(4), mo = c.Digits(2), d = c.Digits(2);
    c.Literal("-");
    const int h = c.Digits(2), mi = c.Digits(2), s = c.Digits(2);
    c.Literal("-");
    c.Digits(6);
    const size_t mark = c.Pos();
    const int ch = c.OneOf({"F", "B"});
    c.EndsWithExtension(".MP4");
    TNameMatch m;
    if (!c.Ok() || (m.dateTime = DateTimeText(y, mo, d, h, mi, s)).empty()) return {};
    static const int tags[] = {kTagTypeNormal, kTagTypeEvent, kTagTypeParking};
    m.family = TNameFamily::PrefixedCounter;
    m.channel = ch == 0 ? TNameChannel::Front : TNameChannel::Rear;
    m.typeTag = tags[type];
    m.markPos = mark;
    m.markLen = 1;
    return m;
}

// The prefix length moves the mark: it stands at 24 after REC_, EVT_ or MAN_, and at 25 after
// PARK_.
TNameMatch MatchRecPrefix(const std::string& n, const std::string& folder)
{
    TCursor c(n);
    const int type = c.OneOf({"REC_", "EVT_", "MAN_", "PARK_"});
    const int y = c.Digits(4);
    c.Literal("_");
    const int mo = c.Digits(2);
    c.Literal("_");
    const int d = c.Digits(2);
    c.Literal("_");
    const int h = c.Digits(2);
    c.Literal("_");
    const int mi = c.Digits(2);
    c.Literal("_");
    const int s = c.Digits(2);
    c.Literal("_");
    const size_t mark = c.Pos();
    const int ch = c.OneOf({"F", "R"});
    c.EndsWithExtension(".MP4");
    TNameMatch m;
    if (!c.Ok() || (m.dateTime = DateTimeText(y, mo, d, h, mi, s)).empty()) return {};
    // The first entry is a filler that is never read: REC_ (type 0) takes its type from
    // RecFolderType.
    static const int tags[] = {0, kTagTypeEvent, kTagTypeManual, kTagTypeParking};
    m.family = TNameFamily::RecPrefix;
    m.channel = ch == 0 ? TNameChannel::Front : TNameChannel::Rear;
    m.typeTag = type == 0 ? RecFolderType(folder) : tags[type];
    m.markPos = mark;
    m.markLen = 1;
    return m;
}

TNameMatch MatchDashedChannels(const std::string& n, const std::string& folder)
{
    TCursor c(n);
    const int y = c.Digits(4);
    c.Literal("-");
    const int mo = c.Digits(2);
    c.Literal("-");
    const int d = c.Digits(2);
    c.Literal("_");
    const int h = c.Digits(2);
    c.Literal("-");
    const int mi = c.Digits(2);
    c.Literal("-");
    const int s = c.Digits(2);
    c.Literal("-");
    const size_t mark = c.Pos();
    const int ch = c.OneOf({"front", "back", "left_repeater", "right_repeater", "left_pillar", "right_pillar"});
    // Taken before the extension step, which moves the cursor to the end of the name. For
    // left_pillar the mark runs from 20 to 31, so markLen becomes 11.
    const size_t markEnd = c.Pos();
    c.EndsWithExtension(".mp4");
    TNameMatch m;
    if (!c.Ok() || (m.dateTime = DateTimeText(y, mo, d, h, mi, s)).empty()) return {};
    static const TNameChannel channels[] = {TNameChannel::Front, TNameChannel::Rear,       TNameChannel::Left,
                                            TNameChannel::Right, TNameChannel::LeftPillar, TNameChannel::RightPillar};
    m.family = TNameFamily::DashedChannels;
    m.channel = channels[ch];
    m.typeTag = ClipFolderType(folder);
    m.markPos = mark;
    m.markLen = markEnd - mark;
    return m;
}

TNameMatch MatchCounter(const std::string& n)
{
    bool ok = false;
    for (const char* prefix : {"GH", "GX", "GP"}) {
        // Each prefix needs a fresh cursor, since a failed one never recovers.
        TCursor c(n);
        c.Literal(prefix);
        c.Digits(6);
        ok = ok || c.EndsWithExtension(".MP4");
    }
    for (const char* prefix : {"GOPR", "GRMN", "DJI_", "YDXJ"}) {
        TCursor c(n);
        c.Literal(prefix);
        c.Digits(4);
        ok = ok || c.EndsWithExtension(".MP4");
    }
    TNameMatch m;
    if (!ok) return m;
    // The channel stays at its default Front, the date empty and the mark length 0.
    m.family = TNameFamily::Counter;
    m.typeTag = kTagTypeNormal;
    return m;
}

// nullptr means the family has no such channel, and PartnerName turns it into an empty name. The
// marks must agree with those the matchers accept, or a partner name would not be recognised
// itself.
const char* MarkOf(TNameFamily family, TNameChannel channel)
{
    switch (channel) {
    case TNameChannel::Front: return family == TNameFamily::DashedChannels ? "front" : "F";
    case TNameChannel::Rear:
        return family == TNameFamily::DashedChannels ? "back" : family == TNameFamily::PrefixedCounter ? "B" : "R";
    case TNameChannel::Interior:
        return family == TNameFamily::TypeLetters || family == TNameFamily::DatedSequence ? "I" : nullptr;
    case TNameChannel::Left: return family == TNameFamily::DashedChannels ? "left_repeater" : nullptr;
    case TNameChannel::Right: return family == TNameFamily::DashedChannels ? "right_repeater" : nullptr;
    case TNameChannel::LeftPillar: return family == TNameFamily::DashedChannels ? "left_pillar" : nullptr;
    case TNameChannel::RightPillar: return family == TNameFamily::DashedChannels ? "right_pillar" : nullptr;
    }
    return nullptr;
}

}  // namespace

TNameMatch MatchNameProfile(const std::string& fileName, const std::string& folder)
{
    // A quick look at the first character picks the layouts worth reading.
    if (fileName.empty()) return {};
    const char first = fileName[0];
    if (first >= '0' && first <= '9') {
        // The order of these tries does not affect the result: the fifth character is _ for
        // DatedSequence, a digit for TypeLetters and - for DashedChannels.
        if (TNameMatch m = MatchDatedSequence(fileName, folder)) return m;
        if (TNameMatch m = MatchTypeLetters(fileName)) return m;
        return MatchDashedChannels(fileName, folder);
    }
    if (TNameMatch m = MatchPrefixedCounter(fileName)) return m;
    if (TNameMatch m = MatchRecPrefix(fileName, folder)) return m;
    return MatchCounter(fileName);
}

// An empty folder is enough, since the folder influences only the type, never whether a name is
// accepted.
bool IsOtherCameraName(const std::string& fileName) { return static_cast<bool>(MatchNameProfile(fileName, {})); }

std::string PartnerName(const std::string& fileName, const TNameMatch& match, TNameChannel channel)
{
    // A Counter match has a mark of length 0 at position 0, so replace() would put a letter in
    // front of the name instead of swapping one.
    if (!match || match.family == TNameFamily::Counter || match.channel == channel) return {};
    const char* mark = MarkOf(match.family, channel);
    if (!mark || match.markPos + match.markLen > fileName.size()) return {};
    std::string partner = fileName;
    partner.replace(match.markPos, match.markLen, mark);
    return partner;
}

std::vector<TChannelName> ExtraChannelsOf(TNameFamily family)
{
    switch (family) {
    case TNameFamily::DatedSequence:
    case TNameFamily::TypeLetters: return {TChannelName::Interior};
    case TNameFamily::DashedChannels:
        return {TChannelName::Left, TChannelName::Right, TChannelName::LeftPillar, TChannelName::RightPillar};
    default: return {};
    }
}

std::vector<std::string> PartnerFolders(const std::string& folder, TNameChannel partner)
{
    std::vector<std::string> folders{folder};
    const std::vector<std::string> last = LastFolderParts(folder, 1);
    if (last.empty()) return folders;
    // Removes the last part and one separator, so folder must end with one: /card/Front/ has 12
    // characters, and 12 - 5 - 1 = 6 leaves /card/.
    const std::string parent = folder.substr(0, folder.size() - last[0].size() - 1);
    struct TSwap {
        const char* from;
        const char* to;
    };
    static const TSwap toRear[] = {{"Front", "Back"}, {"Front", "Rear"}, {"FRONT", "BACK"},
                                   {"FRONT", "REAR"}, {"front", "back"}, {"front", "rear"}};
    static const TSwap toFront[] = {{"Back", "Front"}, {"Rear", "Front"}, {"BACK", "FRONT"},
                                    {"REAR", "FRONT"}, {"back", "front"}, {"rear", "front"}};
    // Any partner other than Front uses toRear. The order of the table is the order of search: for
    // Front, first Back, then Rear.
    for (const TSwap& s : partner == TNameChannel::Front ? toFront : toRear)
        if (last[0] == s.from) folders.push_back(parent + s.to + kPathSep);
    return folders;
}

std::string OtherCameraRearFile(const std::string& path, const std::function<bool(const std::string&)>& exists)
{
    const std::string folder = FolderOfPath(path);
    const std::string name = path.substr(folder.size());
    const TNameMatch m = MatchNameProfile(name, folder);
    // Counter names pass this test through their default channel; PartnerName then gives an empty
    // name, which ends the search.
    if (!m || m.channel != TNameChannel::Front) return {};
    const std::string rear = PartnerName(name, m, TNameChannel::Rear);
    if (rear.empty()) return {};
    for (const std::string& candidate : PartnerFolders(folder, TNameChannel::Rear))
        if (exists(candidate + rear)) return candidate + rear;
    return {};
}

std::vector<TChannelFile> OtherCameraExtraFiles(const std::string& path,
                                                const std::function<bool(const std::string&)>& exists)
{
    const std::string folder = FolderOfPath(path);
    const std::string name = path.substr(folder.size());
    const TNameMatch m = MatchNameProfile(name, folder);
    std::vector<TChannelFile> files;
    if (!m || m.channel != TNameChannel::Front) return files;
    for (const TChannelName channel : ExtraChannelsOf(m.family)) {
        const std::string other = PartnerName(name, m, channel);
        // Looks only in the front file's own folder, unlike the rear search. A channel without a
        // file is left out, so the result may be shorter than the family's list.
        if (!other.empty() && exists(folder + other)) files.push_back({channel, folder + other});
    }
    return files;
}

std::string ProfileDisplayName(const std::string& fileName)
{
    // Cuts at the last dot, so earlier dots stay in the name.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

const char* FamilyName(TNameFamily family)
{
    switch (family) {
    case TNameFamily::None: return "None";
    case TNameFamily::DatedSequence: return "DatedSequence";
    case TNameFamily::TypeLetters: return "TypeLetters";
    case TNameFamily::PrefixedCounter: return "PrefixedCounter";
    case TNameFamily::RecPrefix: return "RecPrefix";
    case TNameFamily::DashedChannels: return "DashedChannels";
    case TNameFamily::Counter: return "Counter";
    }
    return "None";
}

}  // namespace vistrak
