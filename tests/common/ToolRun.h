#pragma once
// Running a program (the project's command-line tool, ffprobe, ExifTool) to its end
// from a test.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vistrak::test {

struct ToolRun {
    int code = -1;  // -1: it did not start, crashed or ran past the limit
    QByteArray out, err;
};

ToolRun RunTool(const QString& program, const QStringList& args, int timeoutMs = 180000);

// The vistrak-cli built with the tests.
QString Cli();

}  // namespace vistrak::test
