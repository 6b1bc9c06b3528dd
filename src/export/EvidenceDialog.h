#pragma once
// The evidence export dialog: channels and layout, overlay, quality, output
// folder and name, with a line that says whether the export is a lossless
// stream copy or a re-encode. The choices are kept in the settings file
// (section EVIDENCE) and come back the next time.
#include "EvidenceOptions.h"

#include <QDialog>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vistrak {

class IExportDialogs;
class TTextTables;

// Reads and writes the remembered choices (everything but the range and the
// output name). A missing or unwritable settings file is no error.
TEvidenceOptions LoadEvidenceChoices(const QString& settingsPath, QString* folder);
void SaveEvidenceChoices(const QString& settingsPath, const TEvidenceOptions& options, const QString& folder);

class TEvidenceDialog : public QDialog {
    Q_OBJECT
public:
    // options: the choices shown first (range and unit included); folder and
    // name: the output's. channels: those the recording holds, in channel
    // order: front only, front and rear (a list of the two and both), or a
    // set of more (a box for each, any of them).
    TEvidenceDialog(TTextTables& texts, IExportDialogs& dialogs, const TEvidenceOptions& options, const QString& folder,
                    const QString& name, const std::vector<TChannelName>& channels, QWidget* parent = nullptr);

    // The choices as they stand; output = folder + "/" + name.
    TEvidenceOptions Options() const;
    QString Folder() const;

    // Controls, for tests.
    QComboBox* cmbChannels = nullptr;  // hidden for a set of more than two channels
    // A set's channels, one box each, in channel order; empty for one or two channels.
    std::vector<std::pair<TChannelName, QCheckBox*>> chkChannels;
    QComboBox* cmbLayout = nullptr;
    QComboBox* cmbPipCorner = nullptr;
    QCheckBox* chkMirror = nullptr;
    QCheckBox* chkTime = nullptr;
    QCheckBox* chkSpeed = nullptr;
    QCheckBox* chkPosition = nullptr;
    QComboBox* cmbOverlayCorner = nullptr;
    QComboBox* cmbUnit = nullptr;
    QComboBox* cmbQuality = nullptr;
    QCheckBox* chkGpx = nullptr;
    QCheckBox* chkSound = nullptr;     // keep the recording's sound
    QComboBox* cmbSnapshot = nullptr;  // format of the window's snapshots
    QLineEdit* edtFolder = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblMode = nullptr;
    QPushButton* btnExport = nullptr;
    // Makes an evidence package of the range with these choices instead of
    // the export: emits packageRequested and closes the dialog.
    QPushButton* btnPackage = nullptr;

signals:
    void packageRequested();

private:
    void UpdateState();
    QComboBox* CornerBox(TCorner selected);

    TTextTables& m_texts;
    IExportDialogs& m_dialogs;
    TEvidenceOptions m_base;
};

}  // namespace vistrak
