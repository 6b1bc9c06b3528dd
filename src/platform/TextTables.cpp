/*
 * Turns the built-in rows into three lists of "tag=text" lines and looks texts up in them by a
 * linear search. Text finds the list for a language code through Table; an unknown code and a
 * missing tag both end as an empty string.
 */
#include "TextTables.h"

namespace vistrak {

void TTextTables::LoadTextTables()
{
    // Emptied first, so that loading again does not double the lines.
    gstlKOR.clear();
    gstlENG.clear();
    gstlJAP.clear();
    const auto rows = BuiltInTexts();
    for (const TextRow& r : rows) gstlENG << QString::number(r.tag) + "=" + QString::fromUtf8(r.eng);
    for (const TextRow& r : rows) gstlJAP << QString::number(r.tag) + "=" + QString::fromUtf8(r.jap);
    for (const TextRow& r : rows) gstlKOR << QString::number(r.tag) + "=" + QString::fromUtf8(r.kor);
}

bool TTextTables::IsLanguageCode(const QString& code)
{
    return code == kLangKOR || code == kLangENG || code == kLangJAP;
}

const QStringList* TTextTables::Table(const QString& lang) const
{
    if (lang == kLangKOR) return &gstlKOR;
    if (lang == kLangENG) return &gstlENG;
    if (lang == kLangJAP) return &gstlJAP;
    return nullptr;
}

QString TTextTables::Text(const QString& lang, int tag) const
{
    const QStringList* table = Table(lang);
    if (!table) return {};
    // Name-value lookup: the name is the part before the first "=".
    const QString name = QString::number(tag) + "=";
    // The "=" is part of the prefix, so tag 10 does not match "101=Menu". The first match wins,
    // and a later "=" stays in the text.
    for (const QString& line : *table)
        if (line.startsWith(name)) return line.mid(name.size());
    return {};
}

QString TTextTables::Text(int tag) const { return Text(gstrDefaultLang, tag); }

}  // namespace vistrak
