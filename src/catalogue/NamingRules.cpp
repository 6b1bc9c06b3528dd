/*
 * Works out a recording's fields from fixed character positions in its name and from marks in its
 * folder path. A date is tried in one name layout, then in the other, and only then taken from the
 * file time; a parser that fails returns an empty string, which sends the caller on to the next
 * source. The rear file is found in a similar way: RearFileFor swaps the folder, raises the
 * sequence number, then moves the time on, asking fileExists between candidates. No state is kept
 * between calls.
 */
#include "NamingRules.h"

#include "TextTables.h"

#include <cstdio>
#include <sys/stat.h>

namespace vistrak {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllDigits(const std::string& s)
{
    // An empty string is not a number: std::stoi in DigitsAt would throw on it.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reads s[pos, pos+len) as a decimal number; -1 when it holds anything but digits.
int DigitsAt(const std::string& s, size_t pos, size_t len)
{
    if (pos + len > s.size()) return -1;
    const std::string part = s.substr(pos, len);
    return AllDigits(part) ? std::stoi(part) : -1;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table unchecked. Both date parsers test the month earlier
// in the same condition, so short-circuiting keeps a bad month away from here.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeapYear(y)) ? 29 : days[m - 1];
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string ThreeDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

// `from` must not be empty, or the search would never end. It resumes behind the inserted text, so
// a replacement that contains `from` is not replaced again.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
        s.replace(pos, from.size(), to);
    return s;
}

// stat follows symbolic links, so a link to a regular file counts; a directory or a failed stat
// does not.
bool IsExistingFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string RemoveFirstNoCase(std::string text, const std::string& what)
{
    if (what.empty() || what.size() > text.size()) return text;
    // The search runs on lower-case copies of the same length, so a position found there is valid
    // in the original, whose remaining letters keep their case. Only A-Z are folded; the bytes of
    // UTF-8 characters stay as they are.
    std::string lowText(text.size(), '\0'), lowWhat(what.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) lowText[i] = LowerAscii(text[i]);
    for (size_t i = 0; i < what.size(); ++i) lowWhat[i] = LowerAscii(what[i]);
    const size_t pos = lowText.find(lowWhat);
    if (pos != std::string::npos) text.erase(pos, what.size());
    return text;
}

std::string DisplayNameForScan(const std::string& fileName)
{
    // The innermost call runs first. Removing "a.mp4" with its channel letter leaves the sequence
    // number at the end, where RearFileFor reads it: 2024_0522_123536_001A.MP4 becomes
    // 2024_0522_123536_001.
    return RemoveFirstNoCase(RemoveFirstNoCase(RemoveFirstNoCase(fileName, ".avi"), ".mov"), "a.mp4");
}

std::string DisplayNameForFile(const std::string& fileName)
{
    return RemoveFirstNoCase(RemoveFirstNoCase(RemoveFirstNoCase(fileName, ".AVI"), ".MOV"), ".MP4");
}

std::string FormatDateTime(std::time_t t)
{
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::string DateTimeTextOfName(const std::string& fileName)
{
    const size_t dot = fileName.find('.');
    // A dot before position 4 would make dot - 4 wrap around, and there would be no date text in
    // front of it anyway.
    if (dot == std::string::npos || dot < 4) return {};
    // FILE240522-123536.AVI gives "20240522-123536", which ends up as "2024-05-22 12:35:36". An
    // MP4 pair name fails here, since 2024_0522_... gives "20_0522_..." and its year is not four
    // digits.
    std::string s = "20" + fileName.substr(4, dot - 4);
    for (char& c : s)
        if (c == '-') c = ' ';
    // Positions in s: year 0-3, month 4-5, day 6-7, (8 skipped), hour 9-10, minute 11-12, second 13-14.
    const int year = DigitsAt(s, 0, 4), month = DigitsAt(s, 4, 2), day = DigitsAt(s, 6, 2);
    const int hour = DigitsAt(s, 9, 2), minute = DigitsAt(s, 11, 2), second = DigitsAt(s, 13, 2);
    // DigitsAt gives -1 for a part that is cut short or not numeric, so these range checks also
    // reject names that are too short. The day is checked against the real month: 240229 passes,
    // 230229 does not.
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return {};
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(9, 2) + ":" + s.substr(11, 2) +
           ":" + s.substr(13, 2);
}

std::string DateTimeTextOfPairName(const std::string& fileName)
{
    // yyyy_MMdd_hhnnss followed by "_" (the sequence number) or the end of the name.
    if (fileName.size() < 16 || fileName[4] != '_' || fileName[9] != '_') return {};
    if (fileName.size() > 16 && fileName[16] != '_') return {};
    const int year = DigitsAt(fileName, 0, 4), month = DigitsAt(fileName, 5, 2), day = DigitsAt(fileName, 7, 2);
    const int hour = DigitsAt(fileName, 10, 2), minute = DigitsAt(fileName, 12, 2), second = DigitsAt(fileName, 14, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return {};
    return fileName.substr(0, 4) + "-" + fileName.substr(5, 2) + "-" + fileName.substr(7, 2) + " " +
           fileName.substr(10, 2) + ":" + fileName.substr(12, 2) + ":" + fileName.substr(14, 2);
}

std::string DateTimeFromName(const std::string& fileName, std::time_t fileTime)
{
    std::string text = DateTimeTextOfName(fileName);
    if (text.empty()) text = DateTimeTextOfPairName(fileName);
    return text.empty() ? FormatDateTime(fileTime) : text;
}

int RecordingTypeTag(const std::string& fileName, const std::string& folder)
{
    int tag = 0;
    const std::string prefix = fileName.substr(0, 4);
    if (prefix == "FILE") tag = kTagTypeNormal;
    else if (prefix == "EMER") tag = kTagTypeEvent;
    else if (prefix == "MANU") tag = kTagTypeManual;
    else if (prefix == "PARK") tag = kTagTypeParking;

    const size_t dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
    for (char& c : ext) c = UpperAscii(c);
    // The extension is compared in any case and overrides the prefix: a name starting with EMER
    // but ending in .mp4 is normal unless its folder contains "/RO_". The prefixes themselves must
    // be upper case.
    if (ext == ".MP4") tag = folder.find("/RO_") != std::string::npos ? kTagTypeEvent : kTagTypeNormal;
    return tag;
}

std::string RecordingTypeText(const std::string& fileName, const std::string& folder, const TTextTables& texts)
{
    const int tag = RecordingTypeTag(fileName, folder);
    return tag == 0 ? std::string() : texts.Text(tag).toStdString();
}

int RecordingTypeTagOfText(const std::string& text, const TTextTables& texts)
{
    // Empty text means no type and must not match a table entry that is itself empty.
    if (text.empty()) return 0;
    const QString t = QString::fromStdString(text);
    // The language of the text is not known, so each tag is tried in all three. If two types
    // shared a text, the one listed first would win.
    for (int tag : {kTagTypeNormal, kTagTypeEvent, kTagTypeManual, kTagTypeParking})
        for (const char* lang : {kLangKOR, kLangENG, kLangJAP})
            if (texts.Text(QString::fromLatin1(lang), tag) == t) return tag;
    return 0;
}

std::string NameOneSecondLater(const std::string& name, const std::string& suffix)
{
    // The length test keeps substr from throwing on a name shorter than ten characters. Trim makes
    // a time padded with blanks too short, so it is refused.
    const std::string hhnnss = Trim(name.size() > 10 ? name.substr(10, 6) : std::string());
    if (hhnnss.size() != 6) return {};
    const int h = DigitsAt(hhnnss, 0, 2), n = DigitsAt(hhnnss, 2, 2), s = DigitsAt(hhnnss, 4, 2);
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) return {};
    // Counting in seconds of the day carries into minutes and hours: 123559 becomes 45360, written
    // as 123600. The modulo turns 235959 into 000000.
    const int total = (h * 3600 + n * 60 + s + 1) % 86400;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", total / 3600, total / 60 % 60, total % 60);
    return name.substr(0, 10) + buf + suffix;
}

std::string RearFolderFor(const std::string& folder)
{
    // The order matters for a path holding both marks: only the "/RO_Front/" parts are replaced
    // then.
    if (folder.find("/RO_Front/") != std::string::npos) return ReplaceAll(folder, "/RO_Front/", "/RO_Rear/");
    if (folder.find("/Movie_Front/") != std::string::npos) return ReplaceAll(folder, "/Movie_Front/", "/Movie_Rear/");
    return folder;
}

std::string RearFileFor(const std::string& displayName, const std::string& folder, const FileExistsFn& fileExists)
{
    // The last three characters are taken as the sequence number. With 2024_0522_123536_001 the
    // candidates are 2024_0522_123536_002B.MP4, then the same with 123537 and with 123538.
    const size_t keep = displayName.size() >= 3 ? displayName.size() - 3 : 0;
    const std::string seqText = displayName.substr(keep);
    // An ending that is not three digits counts as 0, so the rear number becomes 001. After 999
    // the count goes back to 001, as the number must stay three digits wide.
    int number = (seqText.size() == 3 && AllDigits(seqText) ? std::stoi(seqText) : 0) + 1;
    if (number == 1000) number = 1;
    const std::string seq = ThreeDigits(number);
    const std::string rearFolder = RearFolderFor(folder);

    const std::string first = displayName.substr(0, keep) + seq + "B.MP4";
    if (fileExists(rearFolder + first)) return rearFolder + first;
    const std::string suffix = "_" + seq + "B.MP4";
    const std::string second = NameOneSecondLater(first, suffix);
    if (!second.empty() && fileExists(rearFolder + second)) return rearFolder + second;
    // Starts from `second`, which makes it two seconds later than the front file. If the name
    // holds no valid time, `second` is empty, this call returns empty too, and the result is the
    // folder alone.
    return rearFolder + NameOneSecondLater(second, suffix);
}

std::string RearFileFor(const std::string& displayName, const std::string& folder)
{
    return RearFileFor(displayName, folder, IsExistingFile);
}

bool IsFrontMp4Name(const std::string& fileName) { return fileName.find("A.MP4") != std::string::npos; }

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind(kPathSep);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithTrailingSep(std::string path)
{
    // The empty test must precede back(), which is undefined on an empty string. An empty path
    // becomes "/".
    if (path.empty() || path.back() != kPathSep) path += kPathSep;
    return path;
}

}  // namespace vistrak
