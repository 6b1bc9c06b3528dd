#pragma once
// The interface texts in Korean, English and Japanese, keyed by tag, and the
// current language. One instance lives in the main window and is handed by
// reference to every window or controller that shows translated text.
#include <QString>
#include <QStringList>
#include <span>

namespace vistrak {

struct TextRow {
    int tag;
    const char* kor;
    const char* eng;
    const char* jap;
};

// Every built-in row in ascending tag order (UTF-8 texts).
std::span<const TextRow> BuiltInTexts();

inline constexpr const char* kLangKOR = "KOR";
inline constexpr const char* kLangENG = "ENG";
inline constexpr const char* kLangJAP = "JAP";

class TTextTables {
public:
    // Fills the three tables with "tag=text" lines in ascending tag order.
    void LoadTextTables();

    // Text of a tag in the current language; empty without a current language
    // or for a tag the table lacks.
    QString Text(int tag) const;
    // Text of a tag in the table of a given language code.
    QString Text(const QString& lang, int tag) const;

    static bool IsLanguageCode(const QString& code);

    QStringList gstlKOR, gstlENG, gstlJAP;
    // Current language code; anything but KOR/ENG/JAP means no current language.
    QString gstrDefaultLang;

private:
    const QStringList* Table(const QString& lang) const;
};

}  // namespace vistrak
