#pragma once
// The telemetry loader's reports on the window thread: the loader reads on its
// own threads and calls back there; this object hands each report over as a
// queued signal, so its observers never poll a record's completion.
#include "TelemetryLoader.h"

#include <QMetaObject>
#include <QObject>

namespace vistrak {

class TLoaderReports : public QObject {
    Q_OBJECT
public:
    explicit TLoaderReports(MyThreadData& loader, QObject* parent = nullptr) : QObject(parent), m_loader(loader)
    {
        m_loader.SetOnRecordRead([this](int index) {
            QMetaObject::invokeMethod(
                this, [this, index] { emit RecordRead(index); }, Qt::QueuedConnection);
        });
    }
    // Returns once no report is being made; reports queued before are dropped
    // with this object.
    ~TLoaderReports() override { m_loader.SetOnRecordRead({}); }

signals:
    // The loader has read the catalogue record at `index` (it is complete).
    void RecordRead(int index);

private:
    MyThreadData& m_loader;
};

}  // namespace vistrak
