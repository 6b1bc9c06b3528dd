#pragma once
// Settings file access. Nothing is cached: each TIniFile reads the file when it
// is made, and each write saves the whole file at once, so every value reaches
// the disk immediately. Comments and key order of a hand-edited file are kept.
#include <QString>
#include <memory>
#include <stdexcept>

namespace vistrak {

// Raised when the settings file cannot be written; what() is
// "Unable to write to " + path.
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const QString& path);

protected:
    EIniFileException(const QString& path, const QString& text);
};

// Raised on a write to a settings file that exists but could not be read whole:
// saving would replace the user's settings with the few keys written (or with
// what was read of them), so nothing is saved. what() is "Unable to read " + path
// + " (left unchanged)", followed by ": " + why when a reason is given.
class EIniFileUnreadable : public EIniFileException {
public:
    explicit EIniFileUnreadable(const QString& path, const QString& why = QString());
};

class TIniFile {
public:
    explicit TIniFile(const QString& path);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return m_path; }
    bool FileExists() const;
    // The file exists but could not be read (no permission, an input/output
    // error, not a plain file): reads give their defaults and writes raise
    // EIniFileUnreadable, so the file is never overwritten. So too a file that
    // was read but would not be written back exactly (a NUL byte, text that is
    // not UTF-8, lines the reader drops): reads give what was read.
    bool Unreadable() const { return m_unreadable; }

    // Text up to 2048 characters; the default when the section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // A number in the current locale's format; empty or unreadable gives the default.
    // Group separators are not accepted ("37,123" is no number where "," groups).
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Each write saves the file; a failure raises EIniFileException. Before the
    // first rewrite of a file holding sections, keys or comments this program does
    // not use, the file is copied to FileName() + ".bak" (unless that exists).
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

private:
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> m_impl;
    bool m_unreadable = false;
};

// Integer text rules of the settings file, exposed for reuse: decimal or "0x" hex.
bool ParseIniInteger(const QString& text, int* value);

}  // namespace vistrak
