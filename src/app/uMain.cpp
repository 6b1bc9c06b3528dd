#include "uMain.h"

#include "CatalogueController.h"
#include "DebugLog.h"
#include "EvidenceController.h"
#include "ExportController.h"
#include "ImageButton.h"
#include "MapWindow.h"
#include "OpenDialogs.h"
#include "PlaybackParts.h"
#include "RecordingListModel.h"
#include "SettingsFolder.h"
#include "TelemetryDisplay.h"
#include "TelemetryLoader.h"
#include "TelemetryText.h"
#include "Version.h"
#include "WindowFrame.h"
#include "WindowLayout.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace vistrak {

TfrmMain::TfrmMain(QString exePath, QWidget* parent) : QWidget(parent), m_exePath(std::move(exePath))
{
    BuildLayout();
    m_frame = new TWindowFrame(this, pnlTaskBar, btnMaximize, 5);
    connect(btnClose, &QToolButton::clicked, this, &TfrmMain::btnCloseClick);
    connect(btnMinimize, &QToolButton::clicked, this, &TfrmMain::btnMinimizeClick);
    connect(mnuKor, &QAction::triggered, this, &TfrmMain::mnuKorClick);
    connect(mnuEng, &QAction::triggered, this, &TfrmMain::mnuEngClick);
    connect(mnuJap, &QAction::triggered, this, &TfrmMain::mnuJapClick);
    connect(trkVolume, &QSlider::valueChanged, this, [this] { trkVolumeChange(); });
    // Key preview: the window sees every key before the focused control does.
    qApp->installEventFilter(this);
    setWindowTitle(QStringLiteral("Vistrak"));
    Guarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    if (qApp) qApp->removeEventFilter(this);
    // A docked map is a panel of this window but belongs to the program's windows.
    if (m_map && !m_map->isWindow()) m_map->SetDockPlace(TfrmMap::dpOwnWindow, nullptr);
    // Players and exports stop before the catalogue and the loader go.
    m_exports.reset();
    m_playback.reset();
    if (m_loader) m_loader->Cancel();
}

void TfrmMain::ShowError(const QString& text)
{
    emit MessageShown(text, true);
    if (m_boxes) OpenMessageBox(this, QMessageBox::Critical, text, QStringLiteral("Vistrak"));
}

void TfrmMain::ShowMessage(const QString& text)
{
    emit MessageShown(text, false);
    if (m_boxes) OpenMessageBox(this, QMessageBox::Information, text, QStringLiteral("Vistrak"));
}

bool TfrmMain::Guarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

QString TfrmMain::SettingsPath() const { return SettingsFilePath(gstrExePath); }

void TfrmMain::LogLine(const QString& text) const
{
    prWriteTextDebug(text.toStdString(), ProgramFolders(gstrExePath).logFile.toStdString());
}

void TfrmMain::ReportSettingsProblem(const QString& text)
{
    LogLine(text);
    if (m_settingsReported) return;
    m_settingsReported = true;
    // Shown once start-up (or the step that wrote) has finished.
    QTimer::singleShot(0, this, [this, text] { ShowError(text); });
}

void TfrmMain::WriteSettings(const std::function<void()>& write)
{
    try {
        write();
    } catch (const EIniFileException& e) {
        ReportSettingsProblem(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::FormCreate()
{
    TfrmMap::prWriteMapRegistry();
    gstrExePath = m_exePath.isEmpty() ? QCoreApplication::applicationDirPath() + "/" : m_exePath;
    PrepareWorkFolders(gstrExePath);  // the trace folder; a failure is not reported
    m_texts.LoadTextTables();
    // Each run's log holds that run's lines only.
    const QString log = ProgramFolders(gstrExePath).logFile;
    if (QFile::exists(log) && !QFile::remove(log))
        throw std::runtime_error(("Cannot delete file " + log).toStdString());
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    Guarded([this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    shpLine->move(45, 75);
    if (m_exports) m_exports->RunningThreadsCount = 0;
    lblVersion->setText(QStringLiteral("[ver. " VISTRAK_VERSION "]"));
    setWindowTitle(gstrMainCaption);

    {
        // The settings folder is made when it is missing; settings that cannot be
        // read or written are reported once and start-up goes on with the defaults.
        const TSettingsFolder folder = PrepareSettingsFolder(gstrExePath);
        TIniFile ini(folder.file);
        if (ini.Unreadable()) ReportSettingsProblem(EIniFileUnreadable(folder.file).what());
        else if (!folder.writable) ReportSettingsProblem(EIniFileException(folder.file).what());
        if (ini.FileExists()) {
            gintSpeedUnit = ini.ReadInteger("CONF", "SPEED", 0);
            m_texts.gstrDefaultLang = ini.ReadString("LANG", "DEFAULT", "JAP");
        } else {
            gintSpeedUnit = 0;
            m_texts.gstrDefaultLang = "JAP";
            WriteSettings([&] {
                ini.WriteInteger("CONF", "SPEED", 0);
                ini.WriteString("LANG", "DEFAULT", "JAP");
            });
        }
        const int volume = ini.ReadInteger("USER", "VOLUME", 64);
        if (trkVolume->value() == volume) trkVolumeChange();
        else trkVolume->setValue(volume);  // runs trkVolumeChange
        gdblDefaultLAT = ini.ReadFloat("DEF_LATLON", "LAT", 0);
        gdblDefaultLON = ini.ReadFloat("DEF_LATLON", "LON", 0);
        // A G-sensor jolt above this many g is an event of the trip; no value or a
        // value that is not above zero keeps the default.
        const double jolt = ini.ReadFloat("EVENT", "JOLT", 0.5);
        if (m_playback) m_playback->trip->SetJoltThreshold(jolt > 0 ? jolt : 0.5);
    }

    SetLanguage(m_texts.gstrDefaultLang);

    const QString unit = SpeedUnitText(gintSpeedUnit);  // other values keep the caption
    if (!unit.isEmpty()) lblSpeedUnit->setText(unit);
    if (m_display) m_display->SetSettings({gintSpeedUnit, gdblDefaultLAT, gdblDefaultLON});

    if (m_catalogueCtl) m_catalogueCtl->chkAllClick();
    if (m_playback) {  // sound blocks come from the front player only
        m_playback->players->playFront.SetAudioHook(true);
        m_playback->players->playRear.SetAudioHook(false);
    }
    if (m_display) m_display->ClearSensorGraph();

    resize(1200, 620);
    if (const QScreen* sc = this->screen()) move(sc->availableGeometry().center() - rect().center());
    m_frame->ReadPlace(TIniFile(SettingsPath()));  // where the last run left the window, when it fits
    if (const int dock = TIniFile(SettingsPath()).ReadInteger("MAP", "DOCK", 0); dock == 1 || dock == 2)
        DockMap(TfrmMap::TDockPlace(dock));
    grdFiles->setFocus();
}

void TfrmMain::trkVolumeChange()
{
    const int volume = trkVolume->value();
    btnSound->setImageIndex(volume == 0 ? 9 : 8);
    if (m_playback && m_playback->sound) {
        m_playback->sound->ApplyVolume(volume);
        if (m_playback->sound->Muting()) return;  // the stored volume stays for the next start
    }
    WriteSettings([&] { TIniFile(SettingsPath()).WriteInteger("USER", "VOLUME", volume); });
}

void TfrmMain::SaveLanguageSetting(const QString& code)
{
    TIniFile(SettingsPath()).WriteString("LANG", "DEFAULT", code);
}

void TfrmMain::ChooseLanguage(QAction* item, const QString& code)
{
    m_texts.gstrDefaultLang = code;
    // The language applies even when it cannot be kept for the next start.
    WriteSettings([&] { SaveLanguageSetting(code); });
    item->setChecked(true);
    prApplyLang();
    btnLanguage->setText(item->text());
}

void TfrmMain::SetLanguage(const QString& code)
{
    if (code == kLangKOR) mnuKorClick();
    else if (code == kLangENG) mnuEngClick();
    else if (code == kLangJAP) mnuJapClick();
}

void TfrmMain::mnuKorClick() { ChooseLanguage(mnuKor, kLangKOR); }
void TfrmMain::mnuEngClick() { ChooseLanguage(mnuEng, kLangENG); }
void TfrmMain::mnuJapClick() { ChooseLanguage(mnuJap, kLangJAP); }

void TfrmMain::prApplyLang()
{
    if (!TTextTables::IsLanguageCode(m_texts.gstrDefaultLang)) return;
    QList<QObject*> components = findChildren<QObject*>();
    for (QAction* a : AdvPopupMenu1->actions()) components << a;
    for (QObject* o : components) {
        const int tag = o->property("tag").toInt();
        if (tag <= 100) continue;
        const QString text = m_texts.Text(tag);
        if (auto* b = qobject_cast<TImageButton*>(o)) {
            if (b == btnOpenFolder) b->setText(text);
            else b->setToolTip(text);
        } else if (auto* l = qobject_cast<QLabel*>(o)) {
            l->setText(text);
        } else if (auto* a = qobject_cast<QAction*>(o)) {
            a->setText(text);
        } else if (auto* r = qobject_cast<QRadioButton*>(o)) {
            r->setText(text);
        } else if (auto* c = qobject_cast<QCheckBox*>(o)) {
            c->setText(text);
        } else if (auto* s = qobject_cast<QSlider*>(o)) {
            s->setToolTip(text);
        }
    }
    ApplyColumnCaptions();
    lblFullViewHint->setText(FullViewHint(m_texts.gstrDefaultLang));
    btnExitFullView->setToolTip(lblFullViewHint->text());
    LayoutFilterRadios();
    FitListColumns();
    btnReset->setText(m_texts.Text(135));
    if (m_map && m_map->isVisible()) m_map->prApplyLang();
}

QStringList TfrmMain::ColumnCaptions(const QString& lang)
{
    if (lang == kLangKOR)
        return {QString::fromUtf8("파일이름"), QString::fromUtf8("파일일시"), QString::fromUtf8("크기"),
                QString::fromUtf8("비디오타입")};
    if (lang == kLangJAP)
        return {QString::fromUtf8("ファイル名"), QString::fromUtf8("ファイル日付"), QString::fromUtf8("サイズ"),
                QString::fromUtf8("ビデオタイプ")};
    if (lang == kLangENG) return {"File Name", "Date Time", "Size", "Video Type"};
    return {};
}

void TfrmMain::LayoutFilterRadios()
{
    const QList<QRadioButton*> radios{chkAll, chkNormal, chkEvent, chkManual, chkParking};
    int total = 0;
    for (QRadioButton* r : radios) total += r->sizeHint().width();
    const int left = 6, row = Panel9->width() - 2 * left;
    const int gap = std::clamp((row - total) / int(radios.size() - 1), 6, 40);
    int x = left;
    for (QRadioButton* r : radios) {
        const int w = r->sizeHint().width();
        r->setGeometry(x, 38, w, 22);
        x += w + gap;
    }
}

void TfrmMain::FitListColumns()
{
    const QAbstractItemModel* model = grdFiles->model();
    if (!model) return;
    int width = 0;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grdFiles->isColumnHidden(c)) {
            grdFiles->resizeColumnToContents(c);
            // What the content needs: the last column may be stretched over the old room.
            width += std::max(static_cast<QAbstractItemView*>(grdFiles)->sizeHintForColumn(c),
                              grdFiles->horizontalHeader()->sectionSizeHint(c));
        }
    // A name too long for the list is shortened (its tooltip has it whole), so
    // the other columns stay in view.
    const int over = width - grdFiles->viewport()->width();
    const int name = colFileName;
    if (over > 0) grdFiles->setColumnWidth(name, std::max(120, grdFiles->columnWidth(name) - over));
}

QString TfrmMain::FullViewHint(const QString& lang)
{
    if (lang == kLangKOR) return QString::fromUtf8("Esc 키 또는 더블 클릭으로 돌아갑니다");
    if (lang == kLangJAP) return QString::fromUtf8("Esc キーまたはダブルクリックで戻ります");
    return QStringLiteral("Press Esc or double-click to return");
}

void TfrmMain::ApplyColumnCaptions()
{
    if (m_catalogueCtl && TTextTables::IsLanguageCode(m_texts.gstrDefaultLang))
        m_catalogueCtl->ApplyListLanguage(m_texts.gstrDefaultLang);
}

void TfrmMain::DockMap(TfrmMap::TDockPlace place)
{
    if (!m_map) return;
    const TDockSide side = place == TfrmMap::dpBesideList  ? TDockSide::BesideList
                           : place == TfrmMap::dpUnderList ? TDockSide::UnderList
                                                           : TDockSide::None;
    // The window must still fit its screen once it holds the panel; where it would
    // not, the map stays where it is.
    const QSize border = size() - pnlFront->parentWidget()->size();
    if (const QScreen* sc = screen(); sc && side != TDockSide::None) {
        const QSize least = LeastClientSize(side) + border, room = sc->availableGeometry().size();
        if (least.width() > room.width() || least.height() > room.height()) {
            m_map->SetDockPlace(m_map->DockPlace(), m_map->isWindow() ? nullptr : pnlFront->parentWidget());
            ShowMessage(m_texts.Text(294));
            return;
        }
    }
    m_map->SetDockPlace(place, side == TDockSide::None ? nullptr : pnlFront->parentWidget());
    layClient->SetDock(m_map, side);
    if (side != TDockSide::None && m_map->isVisible()) {
        m_map->raise();
        KeepOnScreen();
    }
    WriteSettings([&] { TIniFile(SettingsPath()).WriteInteger("MAP", "DOCK", int(place)); });
}

void TfrmMain::KeepOnScreen()
{
    // The window grew to hold the map's panel: all of it stays on its screen.
    const QScreen* sc = screen();
    if (!sc || m_frame->Maximized()) return;
    const QRect room = sc->availableGeometry();
    QRect place = geometry();
    place.setSize(place.size().boundedTo(room.size()));
    place.moveLeft(std::clamp(place.left(), room.left(), room.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), room.top(), room.bottom() + 1 - place.height()));
    if (place != geometry()) setGeometry(place);
}

void TfrmMain::btnMapClick()
{
    if (!m_map) return;
    if (m_map->isVisible()) {  // the button toggles the map window
        m_map->hide();
        return;
    }
    if (!m_map->isWindow()) {  // a panel of this window
        m_map->show();
        m_map->raise();
        KeepOnScreen();
        if (m_display) m_display->FitMapToTrack();
        return;
    }
    if (const QScreen* sc = screen()) {
        // Before the first show the frame is not known yet: leave room for a title bar.
        QSize outer = m_map->frameGeometry().size();
        if (outer == m_map->size()) outer += QSize(0, 30);
        // At its first show the map goes where it covers neither the views nor the
        // list: where the screen has no room around this window but enough beside
        // it, this window moves aside.
        QRect frame = frameGeometry();
        if (!m_map->Placed() && !m_frame->Maximized() && !isFullScreen())
            if (const auto moved = MainWindowPlaceBesideMap(sc->availableGeometry(), frame, outer)) {
                move(pos() + (*moved - frame.topLeft()));
                frame.moveTopLeft(*moved);
            }
        const QRect front(
            frame.topLeft() + pnlFront->mapTo(this, QPoint(0, 0)) + (geometry().topLeft() - frameGeometry().topLeft()),
            pnlFront->size());
        m_map->SetFirstPlace(MapWindowPlace(sc->availableGeometry(), frame, front, outer));
    }
    m_map->show();
    m_map->raise();
    m_map->activateWindow();
    if (m_display) m_display->FitMapToTrack();
}

void TfrmMain::btnCloseClick() { close(); }

void TfrmMain::btnMinimizeClick() { showMinimized(); }

void TfrmMain::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
    QCoreApplication::quit();
}

void TfrmMain::FormClose()
{
    // An orderly end: every worker and both players are stopped by their owners here.
    if (m_playback) m_playback->now->Stop(true);
    m_exports.reset();   // ends exports still running
    m_evidence.reset();  // ends evidence exports, removing their partial files
    if (m_loader) m_loader->Cancel();
    if (m_map) m_map->hide();
    if (m_shown && !isFullScreen())
        WriteSettings([&] {
            TIniFile ini(SettingsPath());
            m_frame->WritePlace(ini);
        });
}

void TfrmMain::FormKeyPress(int key)
{
    TPlaybackParts* p = m_playback.get();
    if (key == Qt::Key_Escape) {
        if (p) {
            p->keyHelp->hide();
            p->layout->EscapeKey();
        }
    } else if (key == Qt::Key_Space) {
        if (p) p->transport->SpaceKey();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter plays the highlighted row of the list.
        if (p && m_catalogueCtl && grdFiles->hasFocus() && grdFiles->isEnabled() && p->list->FocusedRow() >= 0)
            m_catalogueCtl->grdFilesTVCellDblClick();
    } else if (key == Qt::Key_F) {
        if (p) p->layout->FullViewKey();
    } else if (key >= Qt::Key_1 && key <= Qt::Key_6) {
        if (p) p->layout->ChannelKey(key - Qt::Key_1 + 1);  // that camera in the large view
    } else if (m_evidence) {
        m_evidence->Key(key);  // I, O: marks; S: snapshot
    }
}

bool TfrmMain::ShortcutsApply() const
{
    // Keys typed for another window (the map over this one, a dialog) are not
    // this window's shortcuts, and text typed into a field is text.
    const QWidget* active = QApplication::activeWindow();
    if (active && active != this) return false;
    QWidget* field = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(field) || qobject_cast<QTextEdit*>(field) || qobject_cast<QPlainTextEdit*>(field) ||
        qobject_cast<QAbstractSpinBox*>(field))
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->isEditable()) return false;
    return true;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A key travels from the focused control up through its parents: act once,
        // when it reaches its first target, and only for keys meant for this window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (watched == target && target->window() == this && ShortcutsApply()) {
            // Navigation keys first (some act again while held).
            const bool kept = m_playback && m_playback->navigation->Key(k->key(), k->modifiers(), k->isAutoRepeat());
            if (kept) return true;
            if (!k->isAutoRepeat()) FormKeyPress(k->key());
        }
        return false;  // the focused control gets the key too
    }
    // The list's columns fit its width again as the window grows or shrinks.
    if (watched == grdFiles->viewport() && e->type() == QEvent::Resize) FitListColumns();
    if (watched == pnlTaskBar || watched == Panel2 || watched == Image2) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            QWindow* w = windowHandle();
            if (w && w->startSystemMove()) return true;
            m_dragging = true;  // no window manager help: move the window ourselves
            m_dragOffset = m->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (e->type() == QEvent::MouseMove && m_dragging) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_dragOffset);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) m_dragging = false;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace vistrak
