#pragma once
// Whether a running program catches signals (its handlers for them are set), as
// the kernel shows it: the SigCgt mask of /proc/PID/status.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <initializer_list>

inline bool CatchesSignals(const QProcess& p, std::initializer_list<int> signalNumbers)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    if (p.processId() <= 0 || !status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        const quint64 caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
        for (int s : signalNumbers)
            if (!(caught & (quint64(1) << (s - 1)))) return false;
        return true;
    }
    return false;
}
