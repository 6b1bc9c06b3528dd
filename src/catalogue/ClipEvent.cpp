#include "ClipEvent.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrak {

namespace {

// A number given as a number or as text; none otherwise.
std::optional<double> NumberOf(const QJsonValue& v)
{
    if (v.isDouble()) return v.toDouble();
    if (!v.isString()) return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::string TimeOf(const QJsonValue& v)
{
    if (!v.isString()) return {};
    // The camera writes its local time without a zone, some with fractions of a second.
    QString text = v.toString().trimmed();
    const int dot = text.indexOf('.');
    if (dot > 0) text.truncate(dot);
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toString("yyyy-MM-dd hh:mm:ss").toStdString() : std::string();
}

}  // namespace

std::optional<TClipEvent> ParseClipEvent(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    TClipEvent e;
    e.sTime = TimeOf(o.value("timestamp"));
    if (o.value("city").isString()) e.sCity = o.value("city").toString().trimmed().toStdString();
    if (o.value("reason").isString()) e.sReason = o.value("reason").toString().trimmed().toStdString();
    const std::optional<double> lat = NumberOf(o.value("est_lat")), lon = NumberOf(o.value("est_lon"));
    // A camera without a fix writes zeros; a place off the globe is no place either.
    if (lat && lon && std::isfinite(*lat) && std::isfinite(*lon) && std::abs(*lat) <= 90 && std::abs(*lon) <= 180 &&
        (*lat != 0 || *lon != 0)) {
        e.bPlace = true;
        e.dLat = *lat;
        e.dLon = *lon;
    }
    if (e.sTime.empty() && e.sCity.empty() && e.sReason.empty() && !e.bPlace) return std::nullopt;
    return e;
}

std::optional<TClipEvent> ReadClipEvent(const std::string& folder)
{
    // Opened without waiting and checked: a FIFO or device under that name is no file to read.
    const int fd = ::open((folder + "event.json").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QByteArray json;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kClipEventMaxBytes) {
        json.resize(static_cast<qsizetype>(st.st_size));
        qsizetype got = 0;
        while (got < json.size()) {
            const ssize_t n = ::read(fd, json.data() + got, static_cast<size_t>(json.size() - got));
            if (n <= 0) break;
            got += n;
        }
        json.truncate(got);
    }
    ::close(fd);
    return ParseClipEvent(json);
}

}  // namespace vistrak
