#pragma once
// File paths as the file system gives them: a sequence of bytes that is
// usually, but not always, UTF-8. A path travels through the program as a
// QString; the bytes that do not form UTF-8 are kept in it as lone low
// surrogates U+DC80..U+DCFF (one for each byte, "surrogate escape"), so that
// the exact bytes come back when the file is opened. Valid UTF-8 decodes as
// QString::fromUtf8 would: an ordinary name is the same text it always was.
// Qt's own file classes and QProcess encode such escapes as '?': a path that
// may carry them goes to the system through PathToBytes.
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <string>

namespace vistrak {

// The bytes as a path; each byte of an invalid UTF-8 sequence (including an
// encoded surrogate, an overlong form, a cut sequence) becomes U+DC00 + byte.
QString PathFromBytes(const std::string& bytes);
// The bytes again: escapes become their bytes, the rest UTF-8.
std::string PathToBytes(const QString& path);
// True when the path holds an escaped byte (it is not UTF-8 on disk).
bool HasEscapedBytes(const QString& path);
// The path as it is shown: each escaped byte is a replacement character.
QString DisplayName(const QString& path);

// Plain file / folder (symbolic links followed) / anything, by the path's bytes.
bool IsFileAt(const QString& path);
bool IsFolderAt(const QString& path);
bool ExistsAt(const QString& path);

// The path made absolute against the working folder (its bytes, not Qt's
// reading of them); an absolute path as it is.
QString AbsolutePathOf(const QString& path);
// A path as a window or dialog shows it (each byte that is not UTF-8 replaced
// by U+FFFD, as Qt's file dialogs list such names) back to the path on disk:
// each part of the path that does not exist as written is matched with the
// shown names of its folder's entries. The path itself when it exists or when
// a part matches no entry or more than one.
QString PathOfShownName(const QString& shown);
// The local file a URL names (a dropped file), percent-encoded bytes as bytes.
QString PathOfLocalUrl(const QUrl& url);

// Plain names for paths that Qt cannot pass on (to QFile, to a child process's
// arguments): a symbolic link in a private temporary folder, named with ASCII
// and the path's extension, pointing at the path's bytes. The links go with
// this object.
class TPathStandIns {
public:
    // The path itself when it holds no escaped byte; the link otherwise (the
    // path itself when no link can be made: it then fails as it would have).
    QString For(const QString& path);

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    int m_count = 0;
};

}  // namespace vistrak
