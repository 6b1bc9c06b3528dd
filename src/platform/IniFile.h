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
};

class TIniFile {
public:
    explicit TIniFile(const QString& path);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return m_path; }
    bool FileExists() const;

    // Text up to 2048 characters; the default when the section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x"; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // A number in the current locale's format; empty or unreadable gives the default.
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Each write saves the file; a failure raises EIniFileException.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

private:
    struct Impl;
    QString m_path;
    std::unique_ptr<Impl> m_impl;
};

// Integer text rules of the settings file, exposed for reuse: decimal or "0x" hex.
bool ParseIniInteger(const QString& text, int* value);

} // namespace vistrak
