#pragma once
// The controls of the main window, as its layout builds them.
#include <array>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

class QCheckBox;
class QFrame;
class QLabel;
class QLCDNumber;
class QRadioButton;
class QSlider;
class QTableView;
class QWidget;

namespace vistrak {

class TGradientPanel;
class TImageButton;
class TLevelBar;
class TTripBar;
class TWindowLayout;

struct TMainUi {
    TWindowLayout* layClient = nullptr;  // places the regions as the window grows
    // Top bar.
    QFrame* pnlTaskBar = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDirFile = nullptr;
    QLabel* lblFullViewHint = nullptr;        // over a view in full view: how to return
    TImageButton* btnExitFullView = nullptr;  // over the full view, with the controls
    TImageButton* btnMinimize = nullptr;
    TImageButton* btnMaximize = nullptr;  // maximize, or back to the normal size
    TImageButton* btnClose = nullptr;
    // Tool bar.
    TGradientPanel* pnlTop = nullptr;
    QLabel* Label7 = nullptr;
    QLCDNumber* lblKMH = nullptr;
    QLabel* lblSpeedUnit = nullptr;
    QLabel* Label8 = nullptr;
    TImageButton* btnSwitch = nullptr;
    TImageButton* btnMap = nullptr;
    QLabel* lblMessage = nullptr;
    QWidget* pnlButtonFront = nullptr;
    QWidget* pnlButtonRear = nullptr;
    TImageButton *btnImgSaveFront = nullptr, *btnSaveFront = nullptr, *btnZoomFront = nullptr,
                 *btnFlipFrontHorrizon = nullptr, *btnFlipVerticalFront = nullptr, *btnMaxFront = nullptr;
    TImageButton *btnImgSaveRear = nullptr, *btnSaveRear = nullptr, *btnZoomRear = nullptr,
                 *btnFlipRearHorrizon = nullptr, *btnFlipVerticalRear = nullptr, *btnMaxRear = nullptr;
    // Views.
    QWidget* pnlFront = nullptr;
    QWidget* pnlRear = nullptr;
    // The views of a recording set's other channels (2 to 5), shown while one plays.
    std::array<QWidget*, 4> pnlChannels{};
    // Control panel.
    QWidget* pnlControl = nullptr;
    TGradientPanel* Shader = nullptr;
    QWidget* Panel7 = nullptr;
    QSlider* trkBar = nullptr;
    QFrame* pnlTimeStamp = nullptr;
    QLabel* stxTimeStamp = nullptr;
    TTripBar* tripBar = nullptr;  // the whole trip, under trkBar (shown while a trip plays)
    QWidget* pnlBox = nullptr;
    TImageButton *btnConfig = nullptr, *btnPlayBackward = nullptr, *btnPlay = nullptr, *btnStop = nullptr,
                 *btnNextFrame = nullptr;
    TImageButton *btnPrevEvent = nullptr, *btnNextEvent = nullptr;  // the trip's events
    QLabel* Label9 = nullptr;
    QSlider* trkSpeed = nullptr;
    QLabel* lblSpeedRate = nullptr;  // the playback rate, as "1.0×"
    TImageButton* btnLanguage = nullptr;
    TImageButton* btnBright = nullptr;
    TImageButton* btnSound = nullptr;
    QSlider* trkVolume = nullptr;
    TLevelBar *prbLeft = nullptr, *prbRight = nullptr;
    QLabel* imgSensor = nullptr;
    QFrame* shpLine = nullptr;
    QLabel *Label4 = nullptr, *Label6 = nullptr, *Label5 = nullptr;
    QLabel *lblLR = nullptr, *lblFR = nullptr, *lblUD = nullptr;
    QWidget* pnlBright = nullptr;
    QSlider *trkBright = nullptr, *trkSat = nullptr, *trkHue = nullptr;
    TImageButton* btnReset = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    // List panel.
    QWidget* Panel9 = nullptr;
    TImageButton* btnOpenFolder = nullptr;
    QLabel* pnlDriveLetter = nullptr;
    QRadioButton *chkAll = nullptr, *chkNormal = nullptr, *chkEvent = nullptr, *chkManual = nullptr,
                 *chkParking = nullptr;
    QWidget* pnlList = nullptr;  // the room of the trip table and the recording list
    QTableView* grdFiles = nullptr;
    QCheckBox* chkTrips = nullptr;   // groups the list by trip (off by default)
    QTableView* grdTrips = nullptr;  // the trips, over grdFiles while grouped
    // Components without a place on screen.
    QMenu* AdvPopupMenu1 = nullptr;
    QActionGroup* mnuGroup = nullptr;
    QAction *mnuJap = nullptr, *mnuEng = nullptr, *mnuKor = nullptr;
};

}  // namespace vistrak
