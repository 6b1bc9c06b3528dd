/*
 * Shows an export's choices as a form, reads them back, and keeps them between runs in one section
 * of an ini file. The constructor fills the widgets from a TEvidenceOptions, which
 * LoadEvidenceChoices can supply, and Options() lays the widgets' values over a copy of it.
 * Changes to the channels, layout, overlay items, name or folder run UpdateState, which calls
 * Options() itself and derives the enabled controls and the mode text from the result. Options()
 * therefore has to give a usable answer at any moment, even with the name empty or no channel
 * ticked.
 */
#include "EvidenceDialog.h"

#include "EvidenceArguments.h"
#include "ExportDialogs.h"
#include "IniFile.h"
#include "SpeedUnits.h"
#include "TextTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace vistrak {

namespace {

// Loading and saving both use this section, so renaming it would orphan the choices already
// stored.
constexpr const char* kSection = "EVIDENCE";
// The dialog's result when it closes for a package (neither accepted nor rejected).
constexpr int kPackageResult = 2;

// Minutes are not carried into hours: 3725.5 s gives 62:05.500. A negative time shows as
// 00:00.000.
QString Clock(double s)
{
    // Rounding to whole milliseconds before splitting lets the carry reach the minutes: 59.9996 s
    // becomes 60000 ms and reads 01:00.000, not 00:60.000.
    const long long ms = std::llround(std::max(0.0, s) * 1000);
    return QString::asprintf("%02lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60, ms % 1000);
}

}  // namespace

// Each key is read with the current default as its fallback, so a file that lacks some keys still
// gives a full set of options. Without a file the defaults come back and *folder keeps the
// caller's value; folder may be null.
TEvidenceOptions LoadEvidenceChoices(const QString& settingsPath, QString* folder)
{
    TEvidenceOptions o;
    o.overlay.time = o.overlay.speed = o.overlay.position = true;
    try {
        const TIniFile ini(settingsPath);
        if (!ini.FileExists()) return o;
        ParseChannels(ini.ReadString(kSection, "CHANNELS", ChannelsName(o.channels)), &o.channels);
        // The channels last picked of a recording set.
        ParseChannelList(ini.ReadString(kSection, "SETCHANNELS", QString()), &o.setChannels);
        ParseLayout(ini.ReadString(kSection, "LAYOUT", LayoutName(o.layout)), &o.layout);
        ParseCorner(ini.ReadString(kSection, "PIPCORNER", CornerName(o.pipCorner)), &o.pipCorner);
        o.pipMirror = ini.ReadInteger(kSection, "MIRROR", 0) != 0;
        ParseOverlayItems(ini.ReadString(kSection, "OVERLAY", "time,speed,position"), &o.overlay);
        ParseCorner(ini.ReadString(kSection, "OVERLAYCORNER", CornerName(o.overlay.corner)), &o.overlay.corner);
        ParseQuality(ini.ReadString(kSection, "QUALITY", QualityName(o.quality)), &o.quality);
        o.gpxBeside = ini.ReadInteger(kSection, "GPX", 0) != 0;
        // Only the two formats the dialog offers get through, in any letter case: "PNG" becomes
        // "png", while "bmp" leaves the default in place.
        const QString snapshot = ini.ReadString(kSection, "SNAPSHOT", o.snapshotFormat).toLower();
        if (snapshot == "png" || snapshot == "jpg") o.snapshotFormat = snapshot;
        if (folder) *folder = ini.ReadString(kSection, "DIR", QString());
        // The fallback is 1 here, unlike the other switches, so settings without this key keep the
        // sound.
        o.keepSound = ini.ReadInteger(kSection, "SOUND", 1) != 0;
    } catch (const std::exception&) {
    }
    // After an exception this holds what was read before it and defaults for the rest. DIR is read
    // near the end, so an earlier failure also leaves *folder untouched.
    return o;
}

// Keys and value names must match those LoadEvidenceChoices reads. The range, the output name and
// the speed unit are not stored. An exception is swallowed, so the caller does not learn that
// saving failed.
void SaveEvidenceChoices(const QString& settingsPath, const TEvidenceOptions& o, const QString& folder)
{
    try {
        TIniFile ini(settingsPath);
        QStringList items;
        if (o.overlay.time) items << "time";
        if (o.overlay.speed) items << "speed";
        if (o.overlay.position) items << "position";
        ini.WriteString(kSection, "CHANNELS", ChannelsName(o.channels));
        // A two-channel recording's export leaves a set's pick as it was.
        if (!o.setChannels.empty()) ini.WriteString(kSection, "SETCHANNELS", ChannelListName(o.setChannels));
        ini.WriteString(kSection, "LAYOUT", LayoutName(o.layout));
        ini.WriteString(kSection, "PIPCORNER", CornerName(o.pipCorner));
        ini.WriteInteger(kSection, "MIRROR", o.pipMirror ? 1 : 0);
        ini.WriteString(kSection, "OVERLAY", items.join(','));
        ini.WriteString(kSection, "OVERLAYCORNER", CornerName(o.overlay.corner));
        ini.WriteString(kSection, "QUALITY", QualityName(o.quality));
        ini.WriteInteger(kSection, "GPX", o.gpxBeside ? 1 : 0);
        ini.WriteString(kSection, "SNAPSHOT", o.snapshotFormat);
        ini.WriteString(kSection, "DIR", folder);
        ini.WriteInteger(kSection, "SOUND", o.keepSound ? 1 : 0);
    } catch (const std::exception&) {
    }
}

// Each item carries its TCorner as data, which Options() casts back, so the order of the items can
// change freely. A value not in the list leaves the first corner selected.
QComboBox* TEvidenceDialog::CornerBox(TCorner selected)
{
    auto* box = new QComboBox(this);
    const std::pair<TCorner, int> corners[] = {
        {TCorner::TopLeft, 220}, {TCorner::TopRight, 221}, {TCorner::BottomLeft, 222}, {TCorner::BottomRight, 223}};
    for (const auto& [corner, tag] : corners) {
        box->addItem(m_texts.Text(tag), static_cast<int>(corner));
        if (corner == selected) box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// m_base keeps the whole of o, so that fields without a widget, such as the range, come back
// unchanged from Options(). The widgets are filled first and connected last, because UpdateState
// reads nearly all of them.
TEvidenceDialog::TEvidenceDialog(TTextTables& texts, IExportDialogs& dialogs, const TEvidenceOptions& o,
                                 const QString& folder, const QString& name, const std::vector<TChannelName>& channels,
                                 QWidget* parent)
    : QDialog(parent), m_texts(texts), m_dialogs(dialogs), m_base(o)
{
    setObjectName("dlgEvidence");
    // The main window's dark style sheet makes labels light; this dialog keeps
    // the desktop's own colours.
    setStyleSheet("QLabel { color: palette(window-text); } QLabel#lblMode { color: #8cc4ff; }");
    setWindowTitle(texts.Text(205));
    auto* form = new QFormLayout;

    form->addRow(texts.Text(236), new QLabel(Clock(o.from) + "  –  " + Clock(o.to), this));

    const auto has = [&channels](TChannelName c) {
        return std::find(channels.begin(), channels.end(), c) != channels.end();
    };
    cmbChannels = new QComboBox(this);
    cmbChannels->addItem(texts.Text(207), static_cast<int>(TEvidenceChannels::Front));
    if (has(TChannelName::Rear)) {
        cmbChannels->addItem(texts.Text(208), static_cast<int>(TEvidenceChannels::Rear));
        cmbChannels->addItem(texts.Text(209), static_cast<int>(TEvidenceChannels::Both));
    }
    // findData gives -1 when the stored choice is not on offer, for instance Rear with a recording
    // that has only a front channel; max turns that into index 0, the front.
    cmbChannels->setCurrentIndex(std::max(0, cmbChannels->findData(static_cast<int>(o.channels))));
    // Front and rear alone are served by the combo box; one further channel, such as Left,
    // switches the form to a check box per channel.
    const bool set = std::any_of(channels.begin(), channels.end(),
                                 [](TChannelName c) { return c != TChannelName::Front && c != TChannelName::Rear; });
    if (!set) {
        form->addRow(texts.Text(206), cmbChannels);
    } else {
        // A set: any of its channels. Those picked last time that it holds,
        // else every one of them.
        cmbChannels->hide();
        std::vector<TChannelName> picked;
        for (const TChannelName c : o.setChannels.empty() ? channels : ExportedChannels(o))
            if (has(c)) picked.push_back(c);
        // With Left and Interior stored and a set of Front, Rear and Left, only Left is ticked. If
        // no stored channel is in this set, all boxes start ticked, so the form does not open
        // without a pick.
        if (picked.empty()) picked = channels;
        auto* row = new QHBoxLayout;
        for (const TChannelName c : channels) {
            static const std::pair<TChannelName, int> captions[] = {
                {TChannelName::Front, 207},      {TChannelName::Rear, 208},  {TChannelName::Interior, 330},
                {TChannelName::Left, 331},       {TChannelName::Right, 332}, {TChannelName::LeftPillar, 333},
                {TChannelName::RightPillar, 334}};
            // A channel missing from the table would get the front's caption, so a new
            // TChannelName needs its own entry above.
            int tag = 207;
            for (const auto& [channel, t] : captions)
                if (channel == c) tag = t;
            auto* box = new QCheckBox(texts.Text(tag), this);
            box->setObjectName(QStringLiteral("chkChannel_") + QLatin1String(ChannelKey(c)));
            box->setChecked(std::find(picked.begin(), picked.end(), c) != picked.end());
            row->addWidget(box);
            // The boxes keep the order of channels, and Options() lists the picks in that order.
            // An empty chkChannels is also how the other methods tell that there is no set.
            chkChannels.emplace_back(c, box);
        }
        row->addStretch(1);
        form->addRow(texts.Text(206), row);
    }

    cmbLayout = new QComboBox(this);
    cmbLayout->addItem(texts.Text(211), static_cast<int>(TEvidenceLayout::SideBySide));
    cmbLayout->addItem(texts.Text(212), static_cast<int>(TEvidenceLayout::PictureInPicture));
    cmbLayout->setCurrentIndex(o.layout == TEvidenceLayout::PictureInPicture ? 1 : 0);
    form->addRow(texts.Text(210), cmbLayout);
    cmbPipCorner = CornerBox(o.pipCorner);
    form->addRow(texts.Text(set ? 336 : 213), cmbPipCorner);
    chkMirror = new QCheckBox(texts.Text(214), this);
    chkMirror->setChecked(o.pipMirror);
    form->addRow(QString(), chkMirror);

    auto* overlayRow = new QHBoxLayout;
    chkTime = new QCheckBox(texts.Text(216), this);
    chkSpeed = new QCheckBox(texts.Text(217), this);
    chkPosition = new QCheckBox(texts.Text(218), this);
    chkTime->setChecked(o.overlay.time);
    chkSpeed->setChecked(o.overlay.speed);
    chkPosition->setChecked(o.overlay.position);
    for (QCheckBox* c : {chkTime, chkSpeed, chkPosition}) overlayRow->addWidget(c);
    form->addRow(texts.Text(215), overlayRow);
    cmbOverlayCorner = CornerBox(o.overlay.corner);
    form->addRow(texts.Text(219), cmbOverlayCorner);
    cmbUnit = new QComboBox(this);
    for (int unit = 0; unit < 3; ++unit) cmbUnit->addItem(SpeedUnitText(unit), unit);
    // Units are added in the order 0, 1, 2, so index and unit are the same number; a unit of 7
    // would select 2.
    cmbUnit->setCurrentIndex(std::clamp(o.overlay.speedUnit, 0, 2));
    form->addRow(texts.Text(241), cmbUnit);

    cmbQuality = new QComboBox(this);
    cmbQuality->addItem(texts.Text(225), static_cast<int>(TQualityPreset::Small));
    cmbQuality->addItem(texts.Text(226), static_cast<int>(TQualityPreset::Standard));
    cmbQuality->addItem(texts.Text(227), static_cast<int>(TQualityPreset::High));
    cmbQuality->setCurrentIndex(std::max(0, cmbQuality->findData(static_cast<int>(o.quality))));
    form->addRow(texts.Text(224), cmbQuality);
    chkSound = new QCheckBox(texts.Text(245), this);
    chkSound->setChecked(o.keepSound);
    form->addRow(QString(), chkSound);

    auto* folderRow = new QHBoxLayout;
    edtFolder = new QLineEdit(folder, this);
    auto* browse = new QPushButton(texts.Text(230), this);
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(browse);
    form->addRow(texts.Text(228), folderRow);
    edtName = new QLineEdit(name, this);
    edtName->setMinimumWidth(320);
    form->addRow(texts.Text(229), edtName);
    chkGpx = new QCheckBox(texts.Text(231), this);
    chkGpx->setChecked(o.gpxBeside);
    form->addRow(QString(), chkGpx);
    cmbSnapshot = new QComboBox(this);
    cmbSnapshot->addItem("PNG", "png");
    cmbSnapshot->addItem("JPEG", "jpg");
    cmbSnapshot->setCurrentIndex(o.snapshotFormat == "jpg" ? 1 : 0);
    form->addRow(texts.Text(244), cmbSnapshot);

    lblMode = new QLabel(this);
    lblMode->setWordWrap(true);
    lblMode->setObjectName("lblMode");

    auto* buttons = new QDialogButtonBox(this);
    btnExport = buttons->addButton(texts.Text(234), QDialogButtonBox::AcceptRole);
    // A button with ActionRole triggers neither accepted nor rejected of the button box, so it
    // needs the connection of its own below.
    btnPackage = buttons->addButton(texts.Text(312), QDialogButtonBox::ActionRole);
    btnPackage->setObjectName("btnPackage");
    buttons->addButton(texts.Text(235), QDialogButtonBox::RejectRole);
    // The signal goes out before done(), so a directly connected slot can still read Options() and
    // Folder() from the open dialog. The result 2 makes QDialog emit finished without accepted or
    // rejected.
    connect(btnPackage, &QPushButton::clicked, this, [this] {
        emit packageRequested();
        done(kPackageResult);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        // The answer may arrive after this dialog is gone, hence the QPointer. No choice leaves
        // the folder as it is; a new one changes the text and so runs UpdateState.
        m_dialogs.AskFolder(this, edtFolder->text(), [self = QPointer(this)](const std::optional<QString>& chosen) {
            if (self && chosen) self->edtFolder->setText(*chosen);
        });
    });

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(lblMode);
    top->addWidget(buttons);

    // Connecting any earlier would let the initial setCurrentIndex and setChecked calls run
    // UpdateState while later widgets do not exist yet.
    for (QComboBox* b : {cmbChannels, cmbLayout})
        connect(b, &QComboBox::currentIndexChanged, this, &TEvidenceDialog::UpdateState);
    for (QCheckBox* c : {chkTime, chkSpeed, chkPosition})
        connect(c, &QCheckBox::toggled, this, &TEvidenceDialog::UpdateState);
    for (const auto& [channel, box] : chkChannels)
        connect(box, &QCheckBox::toggled, this, &TEvidenceDialog::UpdateState);
    connect(edtName, &QLineEdit::textChanged, this, &TEvidenceDialog::UpdateState);
    connect(edtFolder, &QLineEdit::textChanged, this, &TEvidenceDialog::UpdateState);
    // Connecting sends no signal, so the first state has to be set by hand.
    UpdateState();
}

// Changes only enabled states and texts, not the choices themselves, so it does not trigger itself
// again.
void TEvidenceDialog::UpdateState()
{
    const TEvidenceOptions o = Options();
    const size_t count = ExportedChannels(o).size();
    const bool several = count > 1;
    // The corner and mirror controls matter only when one picture lies inside another, which takes
    // at least two channels as well as that layout.
    const bool pip = several && o.layout == TEvidenceLayout::PictureInPicture;
    cmbLayout->setEnabled(several);
    // Three channels or more stand in a grid rather than in a row.
    cmbLayout->setItemText(0, m_texts.Text(count > 2 ? 335 : 211));
    cmbPipCorner->setEnabled(pip);
    chkMirror->setEnabled(pip);
    cmbOverlayCorner->setEnabled(o.overlay.Any());
    cmbUnit->setEnabled(o.overlay.speed);
    lblMode->setText(m_texts.Text(IsStreamCopy(o) ? 232 : 233));
    // A set's export needs one of its channels at least.
    const bool picked = chkChannels.empty() || std::any_of(chkChannels.begin(), chkChannels.end(),
                                                           [](const auto& c) { return c.second->isChecked(); });
    // The pick is checked on the boxes, not on Options(), which puts in the front when none is
    // ticked and would leave the button enabled. Trimming makes a name or folder of blanks count
    // as empty.
    btnExport->setEnabled(picked && !edtName->text().trimmed().isEmpty() && !edtFolder->text().trimmed().isEmpty());
    // A package does not need the name field, so an empty name blocks only the plain export.
    btnPackage->setEnabled(picked && !edtFolder->text().trimmed().isEmpty());
}

// Starts from the options the dialog was opened with and overwrites what the form can edit.
TEvidenceOptions TEvidenceDialog::Options() const
{
    TEvidenceOptions o = m_base;
    o.channels = static_cast<TEvidenceChannels>(cmbChannels->currentData().toInt());
    // Without check boxes the list stays empty, which SaveEvidenceChoices takes as the sign to
    // keep the stored pick of a set.
    o.setChannels.clear();
    for (const auto& [channel, box] : chkChannels)
        if (box->isChecked()) o.setChannels.push_back(channel);
    // Nothing picked of a set: the export waits for a pick (UpdateState); the front meanwhile.
    if (!chkChannels.empty() && o.setChannels.empty()) o.setChannels.push_back(TChannelName::Front);
    o.layout = static_cast<TEvidenceLayout>(cmbLayout->currentData().toInt());
    o.pipCorner = static_cast<TCorner>(cmbPipCorner->currentData().toInt());
    o.pipMirror = chkMirror->isChecked();
    o.overlay.time = chkTime->isChecked();
    o.overlay.speed = chkSpeed->isChecked();
    o.overlay.position = chkPosition->isChecked();
    o.overlay.corner = static_cast<TCorner>(cmbOverlayCorner->currentData().toInt());
    o.overlay.speedUnit = cmbUnit->currentData().toInt();
    o.quality = static_cast<TQualityPreset>(cmbQuality->currentData().toInt());
    o.gpxBeside = chkGpx->isChecked();
    o.keepSound = chkSound->isChecked();
    o.snapshotFormat = cmbSnapshot->currentData().toString();
    QString name = edtName->text().trimmed();
    // "clip" becomes "clip.mp4", "clip.MP4" stays, and "clip.mov" becomes "clip.mov.mp4". An empty
    // name stays empty instead of turning into a bare ".mp4".
    if (!name.isEmpty() && !name.endsWith(".mp4", Qt::CaseInsensitive)) name += ".mp4";
    // QDir::filePath returns an absolute path unchanged, so a full path typed as the name
    // overrides the folder.
    o.output = QDir(Folder()).filePath(name);
    return o;
}

// Trimmed in the same way as in UpdateState, so the folder that enabled the buttons is the one
// handed out.
QString TEvidenceDialog::Folder() const { return edtFolder->text().trimmed(); }

}  // namespace vistrak
