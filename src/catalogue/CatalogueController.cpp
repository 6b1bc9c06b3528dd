#include "CatalogueController.h"

#include "DebugLog.h"
#include "ElidedTips.h"
#include "FolderScan.h"
#include "NamingRules.h"
#include "OpenDialogs.h"
#include "PathBytes.h"
#include "RecentSources.h"
#include "TextTables.h"
#include "TypeFilter.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace vistrak {

void SetupRecordingListView(QTableView* view, TRecordingListModel* model)
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSortingEnabled(false);
    view->setDragEnabled(false);
    view->setWordWrap(false);
    ShowElidedTextTips(view);  // a name longer than its column is shortened in the middle
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setMinimumSectionSize(22);
    view->horizontalHeader()->setFixedHeight(23);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < kListColumnCount; ++c) {
        const TListColumnInfo& info = ListColumnInfo(c);
        view->setColumnWidth(c, info.width);
        view->setColumnHidden(c, !info.shown);
    }
}

TCatalogueController::TCatalogueController(const TCatalogueWidgets& widgets, TCatalogue& catalogue, TTextTables& texts,
                                           QString exePath, TfrmMediaSelect* frmMediaSelect, QString& gstrSDDriveLetter,
                                           std::function<void()> cancelLoader, QObject* parent)
    : QObject(parent),
      m_w(widgets),
      m_catalogue(catalogue),
      m_texts(texts),
      m_exePath(std::move(exePath)),
      m_dialog(frmMediaSelect),
      m_sdDriveLetter(gstrSDDriveLetter),
      m_cancelLoader(std::move(cancelLoader)),
      m_model(new TRecordingListModel(this)),
      m_notice(new QLabel(m_w.grdFiles)),
      m_watch(new TSourceWatch(this))
{
    connect(m_watch, &TSourceWatch::Removed, this, &TCatalogueController::SourceRemoved);
    connect(m_watch, &TSourceWatch::Returned, this, &TCatalogueController::SourceReturned);
    ShowMessage = [this](const QString& text) { OpenMessageBox(m_w.grdFiles, QMessageBox::Critical, text); };
    SetupRecordingListView(m_w.grdFiles, m_model);

    // A child of the table view itself, not of its viewport, so that scrolling the
    // rows does not move it; placed over the viewport whenever the view resizes.
    m_notice->setObjectName("lblListNotice");
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->setStyleSheet("color: #ffd479; background: transparent; padding: 8px;");
    m_notice->hide();
    m_w.grdFiles->installEventFilter(this);
    m_w.grdFiles->viewport()->installEventFilter(this);  // the view sizes its viewport after its own resize

    auto onSelected = [this](QRadioButton* button, void (TCatalogueController::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    onSelected(m_w.chkAll, &TCatalogueController::chkAllClick);
    onSelected(m_w.chkNormal, &TCatalogueController::chkNormalClick);
    onSelected(m_w.chkEvent, &TCatalogueController::chkEventClick);
    onSelected(m_w.chkManual, &TCatalogueController::chkManualClick);
    onSelected(m_w.chkParking, &TCatalogueController::chkParkingClick);
    if (m_w.btnOpenFolder)
        connect(m_w.btnOpenFolder, &QAbstractButton::clicked, this, &TCatalogueController::btnOpenFolderClick);
    connect(m_w.grdFiles, &QTableView::doubleClicked, this, &TCatalogueController::grdFilesTVCellDblClick);
}

void TCatalogueController::btnOpenFolderClick()
{
    if (!m_dialog || m_dialog->isVisible()) return;
    // Modal to the window, but nothing waits for it: its answer comes back when it closes.
    connect(
        m_dialog, &QDialog::finished, this,
        [this] {
            if (m_dialog->bResult) OpenSource(m_dialog->SelectedSource(), m_dialog->SelectedPath());
        },
        Qt::SingleShotConnection);
    FocusBackOnClose(m_dialog, m_w.grdFiles);
    m_dialog->open();
}

void TCatalogueController::ClearCatalogue()
{
    if (m_cancelLoader) m_cancelLoader();
    m_catalogue.Clear();
}

void TCatalogueController::ShowListNotice(const QString& text)
{
    m_notice->setText(text);
    PlaceListNotice();
    m_notice->show();
    m_notice->raise();
}

void TCatalogueController::ClearListNotice()
{
    m_notice->clear();
    m_notice->hide();
}

void TCatalogueController::PlaceListNotice() { m_notice->setGeometry(m_w.grdFiles->viewport()->geometry()); }

bool TCatalogueController::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_w.grdFiles || watched == m_w.grdFiles->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        PlaceListNotice();
    return QObject::eventFilter(watched, event);
}

void TCatalogueController::ReportMissingSource(const QString& path)
{
    const QString text = TextOr(kTagSourceNotFound, "Selected file does not exists.");
    prWriteTextDebug((text + " " + path).toStdString(), ProgramFolders(m_exePath).logFile.toStdString());
    if (ShowMessage) ShowMessage(text);
}

bool TCatalogueController::OpenSource(TSourceKind kind, const QString& shownPath)
{
    // A path chosen in a dialog may show a byte that is not UTF-8 as a
    // replacement character: the source is the path on disk, kept as its bytes.
    const QString path = PathOfShownName(shownPath);
    emit PausePlayersRequested();
    m_model->Clear();
    ClearListNotice();
    TFolderScanner scanner(m_catalogue, m_texts, m_locale);
    // A drive or folder that cannot be read leaves the list empty with the reason
    // in the list area; playback is handed the (empty) list as for any source.
    // A source that can be read but holds no recording says so there too.
    bool readable = true;
    auto noticeUnreadable = [this, &readable](const QString& source, const TScanResult& result) {
        readable = result.ok;
        if (!result.ok)
            ShowListNotice(
                QStringLiteral("%1 %2\n%3")
                    .arg(TextOr(kTagCannotRead, "Cannot read"), source, QString::fromStdString(result.errorText)));
        else if (m_catalogue.Count() == 0) ShowListNotice(TextOr(kTagNoRecordings, "No recordings in this source"));
    };

    switch (kind) {
    case TSourceKind::Drive:
        ClearCatalogue();
        m_sdDriveLetter = path;
        m_w.pnlDriveLetter->setText(DisplayName(path));
        m_w.lblDirFile->clear();
        if (!m_w.chkAll->isChecked()) m_w.chkAll->setChecked(true);  // runs chkAllClick
        noticeUnreadable(DisplayName(path), scanner.ScanFolderAllMasks(PathToBytes(path)));
        AppendRowsFrom(0);
        break;
    case TSourceKind::File: {
        m_w.pnlDriveLetter->clear();
        const QString file = path.trimmed();
        m_w.lblDirFile->setText(DisplayName(file));
        if (file.isEmpty()) return false;
        ClearCatalogue();
        m_sdDriveLetter = PathFromBytes(FolderOfPath(PathToBytes(file)));
        const auto result = scanner.ScanSingleFile(PathToBytes(file));
        if (!result.ok) {
            ShowMessage(QString::fromStdString(result.errorText));
            return false;
        }
        AppendRowsFrom(0);
        break;
    }
    case TSourceKind::Folder:
        ClearCatalogue();
        m_w.pnlDriveLetter->clear();
        m_sdDriveLetter = path.trimmed();
        m_w.lblDirFile->setText(DisplayName(m_sdDriveLetter));  // the source shows in the top bar
        noticeUnreadable(DisplayName(m_sdDriveLetter), scanner.ScanSourceFolder(PathToBytes(m_sdDriveLetter)));
        AppendRowsFrom(0);
        break;
    }
    // A source that goes (a card pulled) is noticed while it is listed.
    m_sourceKind = kind;
    m_watch->Watch(readable ? path.trimmed() : QString());
    // The media dialog offers the last sources opened, however they were chosen;
    // the settings file holds text, so a path that is not UTF-8 is not kept.
    if (readable && !HasEscapedBytes(path)) {
        try {
            RememberRecentSource(SettingsFilePath(m_exePath), TRecentSource{kind, path.trimmed()});
        } catch (const std::exception& e) {
            prWriteTextDebug(e.what(), ProgramFolders(m_exePath).logFile.toStdString());
        }
    }
    FocusFirstRow();
    emit SourceOpened();
    return true;
}

void TCatalogueController::SourceRemoved()
{
    // Said once, instead of each row failing in turn: playback stops as for a
    // new source and the list of what is gone empties.
    prWriteTextDebug(("Source removed: " + m_watch->Path()).toStdString(),
                     ProgramFolders(m_exePath).logFile.toStdString());
    emit PausePlayersRequested();
    m_model->Clear();
    ClearCatalogue();
    ShowListNotice(TextOr(kTagSourceRemoved, "The card was removed."));
}

void TCatalogueController::SourceReturned()
{
    // Offered, not opened: the user may have moved on meanwhile.
    const TSourceKind kind = m_sourceKind;
    const QString path = m_watch->Path();
    auto* box = new QMessageBox(QMessageBox::Question, QString(),
                                TextOr(kTagSourceBack, "The card is back. Open it again?") + "\n" + path,
                                QMessageBox::Yes | QMessageBox::No, m_w.grdFiles);
    box->setObjectName("boxSourceBack");
    box->button(QMessageBox::Yes)->setText(TextOr(kTagYes, "Yes"));
    box->button(QMessageBox::No)->setText(TextOr(kTagNo, "No"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QDialog::finished, this, [this, box, kind, path] {
        if (box->clickedButton() == box->button(QMessageBox::Yes) && m_watch->Path() == path)
            OpenSource(kind, kind == TSourceKind::File ? path : path + '/');
    });
    FocusBackOnClose(box, m_w.grdFiles);
    box->open();
}

QString TCatalogueController::TextOr(int tag, const char* fallback) const
{
    const QString text = m_texts.Text(tag);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

TListRow TCatalogueController::RowOf(const TFileData& record) const
{
    // The scan wrote the type in the language current then: the row keeps the tag
    // behind it, so that the text follows the language.
    TListRow row = ListRowOf(record);
    row.typeTag = RecordingTypeTagOfText(record.sType, m_texts);
    if (row.typeTag != 0) {
        const QString text = m_texts.Text(row.typeTag);
        if (!text.isEmpty()) row.sType = text;
    }
    return row;
}

void TCatalogueController::AppendRowsFrom(int firstRecord)
{
    std::vector<TListRow> rows;
    rows.reserve(static_cast<size_t>(m_catalogue.Count() - firstRecord));
    for (int i = firstRecord; i < m_catalogue.Count(); ++i) rows.push_back(RowOf(m_catalogue[i]));
    m_model->AppendRows(rows);
}

void TCatalogueController::ApplyListLanguage(const QString& lang)
{
    if (!TTextTables::IsLanguageCode(lang)) return;
    m_model->ApplyColumnCaptions(lang);
    m_model->ApplyTypeTexts([this, &lang](int tag) { return m_texts.Text(lang, tag); });
    emit ListLanguageApplied();
}

void TCatalogueController::FocusFirstRow()
{
    if (m_model->Count() > 0) m_w.grdFiles->setCurrentIndex(m_model->index(0, colFileName));
}

void TCatalogueController::ApplyTypeFilter(const QString& code)
{
    emit StopPlaybackRequested();
    m_model->Clear();
    const std::string c = code.toStdString();
    std::vector<TListRow> rows;
    for (int i = 0; i < m_catalogue.Count(); ++i)
        if (IsListedUnderFilter(m_catalogue[i], c)) rows.push_back(RowOf(m_catalogue[i]));
    m_model->AppendRows(rows);
}

void TCatalogueController::RunFilterHandler(const char* code, bool isAll)
{
    if (QWidget* window = m_w.grdFiles->window()) window->repaint();
    if (isAll) m_w.grdFiles->setEnabled(false);
    ApplyTypeFilter(code);
    if (isAll) m_w.grdFiles->setEnabled(true);
    if (m_model->Count() > 1) FocusFirstRow();
}

void TCatalogueController::chkAllClick() { RunFilterHandler(kFilterAll, true); }
void TCatalogueController::chkNormalClick() { RunFilterHandler(kFilterNormal, false); }
void TCatalogueController::chkEventClick() { RunFilterHandler(kFilterEvent, false); }
void TCatalogueController::chkManualClick() { RunFilterHandler(kFilterManual, false); }
void TCatalogueController::chkParkingClick() { RunFilterHandler(kFilterParking, false); }

void TCatalogueController::grdFilesTVCellDblClick() { emit PlayRequested(m_w.grdFiles->currentIndex().row()); }

}  // namespace vistrak
