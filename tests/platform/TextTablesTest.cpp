#include "TextTables.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace vistrak;

namespace {

const char* const kLanguages[] = {kLangKOR, kLangENG, kLangJAP};

const char* RowText(const TextRow& row, const QString& lang)
{
    if (lang == kLangKOR) return row.kor;
    if (lang == kLangENG) return row.eng;
    return row.jap;
}

const QStringList& Table(const TTextTables& t, const QString& lang)
{
    if (lang == kLangKOR) return t.gstlKOR;
    if (lang == kLangENG) return t.gstlENG;
    return t.gstlJAP;
}

// The top-level arguments of the call whose "(" stands at `open` (string and
// character literals skipped whole), or nothing when the call does not close.
std::optional<QStringList> CallArguments(const QString& text, qsizetype open)
{
    QStringList args;
    QString arg;
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"' || c == '\'') {
            const qsizetype start = i;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            arg += text.mid(start, i - start + 1);
            continue;
        }
        if (c == '(' || c == '{' || c == '[') {
            if (depth++ == 0) continue;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) {
                args << arg.trimmed();
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args << arg.trimmed();
            arg.clear();
            continue;
        }
        arg += c;
    }
    return std::nullopt;
}

// Tags the program's sources give by number, with the file of the first use:
// named constants (kTag... = N), lookups (a number anywhere among the arguments
// of Text(...)), widget tags handed to the helpers that set them (SetTag, setTag,
// Tagged, MakeLabel, MakeButton: the tag is their last argument) and the key
// help's rows ({"keys", N}). Numbers up to 100 are no text tags (the window's
// own marks).
std::map<int, QString> TagsInSources()
{
    std::map<int, QString> tags;
    auto note = [&tags](const QString& number, const QString& file) {
        bool ok = false;
        const int tag = number.toInt(&ok);
        if (ok && tag > 100 && tag < 1000) tags.emplace(tag, file);
    };
    static const QRegularExpression named(QStringLiteral(R"(\bkTag\w*\s*=\s*(\d+)\s*;)"));
    static const QRegularExpression call(QStringLiteral(R"(\b(Text|SetTag|setTag|Tagged|MakeLabel|MakeButton)\()"));
    static const QRegularExpression number(QStringLiteral(R"(\b\d+\b)"));
    static const QRegularExpression helpRow(QStringLiteral(R"(\{\s*"[^"]*"\s*,\s*(\d+)\s*\})"));
    for (const char* folder : {"src", "tools"}) {
        QDirIterator it(QStringLiteral(VISTRAK_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/TextTablesData.cpp"))) continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            const QString file = path.mid(QStringLiteral(VISTRAK_SOURCE_DIR "/").size());
            for (const auto& m : named.globalMatch(text)) note(m.captured(1), file);
            for (const auto& m : helpRow.globalMatch(text)) note(m.captured(1), file);
            for (const auto& m : call.globalMatch(text)) {
                const auto args = CallArguments(text, m.capturedEnd() - 1);
                if (!args) continue;
                if (m.captured(1) == QLatin1String("Text")) {
                    for (const QString& arg : *args)
                        for (const auto& n : number.globalMatch(arg)) note(n.captured(), file);
                } else if (!args->isEmpty() && number.match(args->last()).captured() == args->last()) {
                    note(args->last(), file);
                }
            }
        }
    }
    return tags;
}

}  // namespace

// The tags come from the built-in rows; every language's table holds each of
// them, once, in the rows' order, with a text.
TEST(TextTables, EveryTableHoldsEveryTagWithItsText)
{
    TTextTables t;
    t.LoadTextTables();
    const auto rows = BuiltInTexts();
    ASSERT_FALSE(rows.empty());
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(rows[i - 1].tag, rows[i].tag) << "rows out of order or repeated at tag " << rows[i].tag;
    for (const char* lang : kLanguages) {
        const QStringList& table = Table(t, lang);
        ASSERT_EQ(table.size(), static_cast<qsizetype>(rows.size())) << lang;
        for (size_t i = 0; i < rows.size(); ++i) {
            const TextRow& row = rows[i];
            EXPECT_NE(QString::fromUtf8(RowText(row, lang)).trimmed(), QString()) << lang << " " << row.tag;
            EXPECT_EQ(table[static_cast<qsizetype>(i)],
                      QString::number(row.tag) + "=" + QString::fromUtf8(RowText(row, lang)))
                << lang << " " << row.tag;
            EXPECT_EQ(t.Text(lang, row.tag), QString::fromUtf8(RowText(row, lang))) << lang << " " << row.tag;
        }
    }
    EXPECT_EQ(t.gstlENG.first(), "101=Menu");
}

// The designed tags 101..161 all stand in the tables, and so does every tag the
// sources use, in each language.
TEST(TextTables, EveryTagTheProgramUsesHasATextInEachLanguage)
{
    TTextTables t;
    t.LoadTextTables();
    std::map<int, QString> used;
    for (int tag = 101; tag <= 161; ++tag) used.emplace(tag, QStringLiteral("the designed tables"));
    const std::map<int, QString> inSources = TagsInSources();
    ASSERT_FALSE(inSources.empty()) << "no tag found under " << VISTRAK_SOURCE_DIR;
    used.insert(inSources.begin(), inSources.end());
    for (const auto& [tag, where] : used)
        for (const char* lang : kLanguages)
            EXPECT_FALSE(t.Text(lang, tag).isEmpty())
                << lang << " has no text for tag " << tag << " (used in " << where.toStdString() << ")";
}

TEST(TextTables, LookupByCurrentLanguage)
{
    TTextTables t;
    t.LoadTextTables();
    t.gstrDefaultLang = "JAP";
    EXPECT_EQ(t.Text(130), QString::fromUtf8("衝撃検知"));
    EXPECT_EQ(t.Text(116), QString::fromUtf8("再生/一時停止"));
    t.gstrDefaultLang = "KOR";
    EXPECT_EQ(t.Text(154), QString::fromUtf8("미디어 선택"));
    EXPECT_EQ(t.Text(999), "");
    t.gstrDefaultLang = "FRA";
    EXPECT_EQ(t.Text(154), "");
}
