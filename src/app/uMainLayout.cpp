// Creation of the main window's controls at their designed places and sizes.
#include "AnchorLayout.h"
#include "GradientPanel.h"
#include "ImageButton.h"
#include "LevelBar.h"
#include "TripBar.h"
#include "WindowLayout.h"
#include "uMain.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

namespace vistrak {

namespace {

// Creates the main window's controls at the fixed coordinates of a 1200 x 620 design and stores
// them in the pointers inherited from TMainUi, where the rest of the window finds them.
// BuildLayout makes the client area and its regions and calls one builder per region, right after
// the panel that builder fills. Parent widgets own the controls, so the pointers only refer to
// them. The coordinates hold for the designed size; the layouts attached at the end of the
// builders take over when the window is resized. Signals are not connected here, so starting
// values set during the build reach no handler of the window.
constexpr int kClientWidth = 1190;  // 1200 less the 5-pixel border on each side
constexpr int kBorder = 5;

// Takes and returns the concrete pointer type, so a new widget can be named and assigned to its
// typed member in one expression. The names matter beyond debugging, because the style sheet picks
// out controls by them.
template <typename T>
T* Named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Keeps the number as a dynamic property, which any QObject can carry, so labels, sliders, radio
// buttons and menu actions are all read back the same way with property("tag").
void SetTag(QObject* o, int tag) { o->setProperty("tag", tag); }

// A tag of 0 means none: the property is then not created at all. The geometry is relative to the
// parent, not to the window.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int tag = 0)
{
    auto* l = Named(new QLabel(text, parent), name);
    l->setGeometry(geometry);
    if (tag) SetTag(l, tag);
    return l;
}

// Leaves the button at its parent's origin; the caller moves it or adds it to a layout. The fixed
// size sets both minimum and maximum, so a wider button needs another setFixedSize, as btnLanguage
// does: a plain resize would be held at 30 x 30. The tag goes through the button's own setTag
// instead of SetTag.
TImageButton* MakeButton(QWidget* parent, const char* name, int imageIndex, const QString& hint, int tag = 0)
{
    auto* b = Named(new TImageButton(parent, imageIndex), name);
    b->setToolTip(hint);
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(30, 30);
    if (tag) b->setTag(tag);
    return b;
}

QSlider* MakeSlider(QWidget* parent, const char* name, int min, int max, int pos, QRect geometry)
{
    auto* s = Named(new QSlider(Qt::Horizontal, parent), name);
    // The range must come before the value, because setValue clamps to the current range. With the
    // default range of 0 to 99, a start value of -2, as trkSpeed has, would become 0 and stay
    // there.
    s->setRange(min, max);
    s->setValue(pos);
    s->setGeometry(geometry);
    // Without focus a slider cannot take the arrow and page keys, which are then left to the
    // window's own key handling.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

}  // namespace

// The order is binding. A region's panel must exist before its builder runs, since the builder
// parents controls to it. The window layout and the language menu come last, because they use
// pnlButtonFront, btnSwitch and btnLanguage, which the builders create.
void TfrmMain::BuildLayout()
{
    // The window's style rule selects by this name; with another name the background and the
    // border line would be lost.
    setObjectName("frmMain");
    // Frameless means the system draws no title bar, so the task bar panel supplies the buttons
    // and the dragging. Changing the flags of a visible window hides it, so this belongs before
    // the first show.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(1200, 620);  // the designed size, which is also the least
    // The window's own colours sit on its client area only: a rule set on the window
    // itself would reach the message boxes and file dialogs it owns, which keep the
    // program's palette (ProgramLook).
    setStyleSheet(QStringLiteral("#frmMain { background: #101216; border: 1px solid #3a3f48; }"));

    // The client area inside the 5-pixel border; regions use its coordinates.
    auto* client = Named(new QWidget(this), "client");
    // 620 less 5 above and 5 below leaves 610. The box layout added further down gives the same
    // rectangle at the designed size and follows the window from then on.
    client->setGeometry(kBorder, kBorder, kClientWidth, 610);
    // Type rules such as QLabel reach every descendant of the client area, while the # rules
    // depend on the object names given in the builders. A control with a style sheet of its own
    // overrides these rules wherever the two conflict, whichever selector is more specific.
    client->setStyleSheet(QStringLiteral(
        "#client { background: #16191e; }"
        "QLabel { color: #e8ecf2; }"
        "QToolButton { color: #e8ecf2; border: none; border-radius: 4px; }"
        "QToolButton:hover { background: rgba(255,255,255,30); }"
        "QToolButton:disabled { color: #6b717c; }"
        "QRadioButton { color: #e8ecf2; }"
        "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px; border: 1px solid #8a93a3;"
        "  background: #12151a; }"
        "QRadioButton::indicator:checked { border-color: #4fb3ff; background: qradialgradient(cx:0.5, cy:0.5,"
        "  radius:0.5, fx:0.5, fy:0.5, stop:0 #4fb3ff, stop:0.5 #4fb3ff, stop:0.6 #12151a); }"
        "#pnlTaskBar { background: #0c0e11; }"
        "#lblVersion { color: #8a93a3; }"
        "#lblDirFile { color: #b8c2d2; }"
        "#pnlFront, #pnlRear, #pnlChannel2, #pnlChannel3, #pnlChannel4, #pnlChannel5 { background: black;"
        "  border: 1px solid #2a2e35; }"
        "#Panel9 { background: #1c2026; }"
        "#pnlTimeStamp { background: #0b0d10; border: 1px solid #2d323a; border-radius: 3px; }"
        "#stxTimeStamp { color: #7fd4ff; font-family: monospace; font-size: 12px; }"
        "#lblMessage { color: #ffd479; }"
        "#Label8 { color: #aab3c2; font-size: 10px; }"
        "#pnlBright { background: #14171c; border: 1px solid #3a3f48; border-radius: 4px; }"
        "QTableView { background: #12151a; alternate-background-color: #171b21; color: white;"
        "  gridline-color: #262b33; selection-background-color: #2f6fb3; border: 1px solid #2a2e35; }"
        "QHeaderView { background: #232830; }"
        "QHeaderView::section { background: #232830; color: #d0d6df; border: none; padding: 3px; }"
        "QTableCornerButton::section { background: #232830; border: none; }"));

    pnlTaskBar = Named(new QFrame(client), "pnlTaskBar");
    pnlTaskBar->setGeometry(0, 0, kClientWidth, 30);
    BuildTaskBar();

    pnlTop = Named(new TGradientPanel(client), "pnlTop");
    pnlTop->setGeometry(0, 30, kClientWidth, 41);
    BuildToolBar();

    pnlFront = Named(new QWidget(client), "pnlFront");
    // Both views are close to 16:9: 700 x 9 / 16 is 393.75 and 487 x 9 / 16 is 273.9. The front
    // view ends at 70 + 393 = 463, where the control panel starts.
    pnlFront->setGeometry(0, 70, 700, 393);
    pnlRear = Named(new QWidget(client), "pnlRear");
    pnlRear->setGeometry(705, 70, 487, 273);
    // The front view gets no tag here; a missing property reads as 0 when converted to a number,
    // so 0 and 1 tell the two views apart.
    SetTag(pnlRear, 1);
    // Index and channel number differ by 2: pnlChannels[0] is pnlChannel2 and pnlChannels[3] is
    // pnlChannel5. They get no geometry here and stay hidden until something places and shows
    // them.
    for (size_t i = 0; i < pnlChannels.size(); ++i) {
        pnlChannels[i] = new QWidget(client);
        pnlChannels[i]->setObjectName("pnlChannel" + QString::number(i + 2));
        pnlChannels[i]->hide();
    }
    // The channel views are listed one by one, so a change to the size of pnlChannels has to be
    // repeated here and in the style sheet's name list.
    for (QWidget* v : {pnlFront, pnlRear, pnlChannels[0], pnlChannels[1], pnlChannels[2], pnlChannels[3]}) {
        // A plain QWidget paints a style sheet background only with this attribute. The black
        // window colour with automatic filling gives the same ground through the palette.
        v->setAttribute(Qt::WA_StyledBackground);
        v->setAutoFillBackground(true);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Window, Qt::black);
        v->setPalette(pal);
    }

    lblFullViewHint = Named(new QLabel(pnlFront), "lblFullViewHint");
    lblFullViewHint->setStyleSheet(
        "color: #ffffff; background: rgba(0,0,0,190); padding: 8px 14px; border-radius: 6px; font-size: 15px;");
    // Clicks and moves over the hint go to the view beneath it, so the hint does not block the
    // mouse while it is shown.
    lblFullViewHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblFullViewHint->hide();

    pnlControl = Named(new QWidget(client), "pnlControl");
    pnlControl->setGeometry(0, 463, 700, 144);
    BuildControlPanel();

    Panel9 = Named(new QWidget(client), "Panel9");
    Panel9->setAttribute(Qt::WA_StyledBackground);
    Panel9->setGeometry(705, 346, 485, 262);
    BuildListPanel();

    // The client area fills the window inside its border; the regions follow it.
    auto* frame = new QVBoxLayout(this);
    // The margin equals the border, so the client area always leaves a 5-pixel strip of the window
    // itself uncovered on each side.
    frame->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    frame->addWidget(client);
    // Created after the regions, so it lies above them in the stacking order; an earlier sibling
    // would be covered by the views.
    btnExitFullView = MakeButton(client, "btnExitFullView", 22, QString());
    btnExitFullView->setStyleSheet("background: rgba(0,0,0,150);");
    btnExitFullView->hide();
    // The pointers are passed by value, so each control must already exist at this point.
    // Coordinates differ within the list: the two button panels, btnSwitch, btnMap and lblMessage
    // are children of pnlTop and are placed relative to it, the others relative to the client
    // area.
    layClient = new TWindowLayout(client, {pnlTaskBar, pnlTop, pnlFront, pnlRear, pnlControl, Panel9, pnlButtonFront,
                                           pnlButtonRear, btnSwitch, btnMap, lblMessage, btnExitFullView});

    AdvPopupMenu1 = Named(new QMenu(this), "AdvPopupMenu1");
    mnuGroup = new QActionGroup(this);
    // Choosing one language unchecks the one before it. No entry is checked here, so the menu
    // shows no choice until the current language is applied.
    mnuGroup->setExclusive(true);
    mnuJap = AdvPopupMenu1->addAction("Japanese");
    mnuJap->setObjectName("mnuJap");
    SetTag(mnuJap, 139);
    mnuEng = AdvPopupMenu1->addAction("English");
    mnuEng->setObjectName("mnuEng");
    mnuKor = AdvPopupMenu1->addAction("Korean");
    mnuKor->setObjectName("mnuKor");
    SetTag(mnuKor, 144);
    for (QAction* a : {mnuJap, mnuEng, mnuKor}) {
        a->setCheckable(true);
        mnuGroup->addAction(a);
    }
    // The button does not take ownership of the menu; the window does, as its parent.
    btnLanguage->setMenu(AdvPopupMenu1);
    // A press opens the menu at once and does not trigger the button's own action, so the language
    // choice has to be handled on the menu entries.
    btnLanguage->setPopupMode(QToolButton::InstantPopup);
}

// Needs pnlTaskBar. The file label ends at 260 + 829 = 1089, which leaves 8 pixels before the
// minimize button at 1190 - 93 = 1097. The three buttons are 30 wide and stand 31 apart, at 1097,
// 1128 and 1159.
void TfrmMain::BuildTaskBar()
{
    Panel2 = Named(new QFrame(pnlTaskBar), "Panel2");
    Panel2->setGeometry(0, 0, 140, 30);
    Image2 = Named(new QLabel(Panel2), "Image2");
    Image2->setGeometry(8, 0, 130, 30);
    Image2->setText(QStringLiteral("<img src=':/icons/logo.svg' width='24' height='24' style='vertical-align:middle'>"
                                   "&nbsp;<b style='font-size:14px'>Vistrak</b>"));
    lblVersion = MakeLabel(pnlTaskBar, "lblVersion", "", QRect(145, 0, 110, 30));
    lblDirFile = MakeLabel(pnlTaskBar, "lblDirFile", "", QRect(260, 0, 829, 30));
    btnMinimize = MakeButton(pnlTaskBar, "btnMinimize", 19, "Minimize");
    btnMinimize->move(kClientWidth - 93, 0);
    btnMaximize = MakeButton(pnlTaskBar, "btnMaximize", 23, "Maximize");
    btnMaximize->move(kClientWidth - 62, 0);
    btnClose = MakeButton(pnlTaskBar, "btnClose", 20, "Close");
    btnClose->move(kClientWidth - 31, 0);
    auto* bar = new TAnchorLayout(pnlTaskBar);
    // Tied to both sides, the label takes up the added width, while the buttons below are tied to
    // the right only and keep their size. On a bar 200 pixels wider the label grows from 829 to
    // 1029 and btnClose moves from 1159 to 1359.
    bar->Anchor(lblDirFile, akLeft | akTop | akRight);
    for (QWidget* w : {btnMinimize, btnMaximize, btnClose}) bar->Anchor(w, akTop | akRight);
    // Dragging works from the bar and the logo with any mouse button.
    pnlTaskBar->installEventFilter(this);
    Panel2->installEventFilter(this);
    Image2->installEventFilter(this);
    // A press on either label falls through to pnlTaskBar, whose filter handles it. Without this
    // the labels, which cover most of the bar, would receive the mouse events in its place.
    lblVersion->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblDirFile->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Needs pnlTop. The front and rear views get the same six buttons from one table, so a button
// added there appears on both sides in the same position.
void TfrmMain::BuildToolBar()
{
    Label7 = MakeLabel(pnlTop, "Label7", "Speed", QRect(10, 10, 48, 20), 145);
    lblKMH = Named(new QLCDNumber(3, pnlTop), "lblKMH");
    lblKMH->setGeometry(58, 4, 62, 32);
    lblKMH->setSegmentStyle(QLCDNumber::Flat);
    lblKMH->setFrameShape(QFrame::NoFrame);
    lblKMH->setStyleSheet("color: #7CFC00; background: transparent;");
    // Passed as text to fill all three digits; the number 0 would show as a single digit.
    lblKMH->display(QStringLiteral("000"));
    lblSpeedUnit = MakeLabel(pnlTop, "lblSpeedUnit", "km/h", QRect(124, 10, 44, 20));
    Label8 = MakeLabel(pnlTop, "Label8", QString::fromUtf8("GPS算出値となります。実際の速度とは異なります。"),
                       QRect(172, 2, 308, 36), 151);
    // The text has to wrap, because the label must end at 172 + 308 = 480, just before the front
    // button panel at 488.
    Label8->setWordWrap(true);

    auto makeChannelPanel = [this](const char* name, int left) {
        auto* p = Named(new QWidget(pnlTop), name);
        p->setGeometry(left, 5, 212, 32);
        auto* row = new QHBoxLayout(p);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // The leading stretch pushes the buttons added later to the right end. Six buttons need 6
        // x 30 + 5 x 4 = 200 of the 212 pixels, so a seventh would not fit at full size.
        row->addStretch();
        return p;
    };
    // 488 + 212 = 700 lines the buttons up with the right edge of the front view, and 978 + 212 =
    // 1190 does the same at the edge of the client area.
    pnlButtonFront = makeChannelPanel("pnlButtonFront", 488);
    pnlButtonRear = makeChannelPanel("pnlButtonRear", 978);
    // Holds the addresses of the member pointers, so the loop can fill the members themselves.
    // Front and rear tags are separate fields because the save buttons differ, 148 and 150; the
    // other pairs share one number.
    struct Btn {
        TImageButton** front;
        TImageButton** rear;
        const char* frontName;
        const char* rearName;
        int image;
        int frontTag, rearTag;
        const char* frontHint;
        const char* rearHint;
    };
    const Btn buttons[] = {
        {&btnImgSaveFront, &btnImgSaveRear, "btnImgSaveFront", "btnImgSaveRear", 13, 103, 103,
         "전방화면 연속 이미지 추출", "후방화면 연속 이미지 추출"},
        {&btnSaveFront, &btnSaveRear, "btnSaveFront", "btnSaveRear", 12, 148, 150, "전방파일 저장", "후방화면 저장"},
        {&btnZoomFront, &btnZoomRear, "btnZoomFront", "btnZoomRear", 16, 104, 104, "전방화면 확대", "후방화면 확대"},
        {&btnFlipFrontHorrizon, &btnFlipRearHorrizon, "btnFlipFrontHorrizon", "btnFlipRearHorrizon", 14, 105, 105,
         "전방화면 좌우반전", "후방화면 좌우반전"},
        {&btnFlipVerticalFront, &btnFlipVerticalRear, "btnFlipVerticalFront", "btnFlipVerticalRear", 15, 106, 106,
         "전방화면 상하반전", "후방화면 상하반전"},
        {&btnMaxFront, &btnMaxRear, "btnMaxFront", "btnMaxRear", 18, 107, 107, "전방화면 전체보기",
         "후방화면 전체보기"},
    };
    // Table order is the order from left to right, since each button is appended to its row.
    for (const Btn& b : buttons) {
        *b.front = MakeButton(pnlButtonFront, b.frontName, b.image, QString::fromUtf8(b.frontHint), b.frontTag);
        pnlButtonFront->layout()->addWidget(*b.front);
        *b.rear = MakeButton(pnlButtonRear, b.rearName, b.image, QString::fromUtf8(b.rearHint), b.rearTag);
        pnlButtonRear->layout()->addWidget(*b.rear);
    }
    // Hidden buttons take no room in the row: the five that remain need 5 x 30 + 4 x 4 = 166
    // pixels and stay packed to the right. The pointers remain valid for code that uses them.
    btnImgSaveFront->hide();
    btnImgSaveRear->hide();

    btnSwitch = MakeButton(pnlTop, "btnSwitch", 10, QString::fromUtf8("전.후방화면 교체"), 146);
    // These controls fill the gap between the two button panels: 712 and 746 for the buttons, then
    // the message from 784 to 974, 4 pixels before the rear panel at 978.
    btnSwitch->move(712, 5);
    btnMap = MakeButton(pnlTop, "btnMap", 11, QString::fromUtf8("지도 보기"), 147);
    btnMap->move(746, 5);
    lblMessage = MakeLabel(pnlTop, "lblMessage", "", QRect(784, 5, 190, 32));
}

// Needs pnlControl. Shader covers it and carries three bands: the timeline from 0 to 30, the
// playback controls from 30 to 66, and the graph from 69 to 134, which shares its place with the
// picture settings. trkBar starts with the range 0 to 0 and cannot be moved until a range is set.
void TfrmMain::BuildControlPanel()
{
    Shader = Named(new TGradientPanel(pnlControl, QColor(44, 48, 56), QColor(22, 24, 29)), "Shader");
    Shader->setGeometry(0, 0, 700, 144);

    Panel7 = Named(new QWidget(Shader), "Panel7");
    Panel7->setGeometry(0, 0, 700, 30);
    // The evidence buttons (mark in/out, export, snapshot, telemetry) sit at x 452.
    trkBar = MakeSlider(Panel7, "trkBar", 0, 0, 0, QRect(10, 4, 440, 22));
    pnlTimeStamp = Named(new QFrame(Panel7), "pnlTimeStamp");
    pnlTimeStamp->setGeometry(586, 3, 106, 22);
    stxTimeStamp = MakeLabel(pnlTimeStamp, "stxTimeStamp", "00:00:00.000", QRect(0, 0, 106, 22));
    stxTimeStamp->setAlignment(Qt::AlignCenter);
    tripBar = Named(new TTripBar(Panel7), "tripBar");
    // Inset by 6 pixels at each end of trkBar, which runs from 10 to 450: 10 + 6 = 16 and 440 - 12
    // = 428. Both are anchored alike below, so the inset stays the same as they widen.
    tripBar->setGeometry(16, 25, 428, 5);
    tripBar->hide();

    pnlBox = Named(new QWidget(Shader), "pnlBox");
    pnlBox->setGeometry(0, 30, 700, 36);
    btnConfig = MakeButton(pnlBox, "btnConfig", 0, QString::fromUtf8("환경설정"));
    // Hidden before it is given a place; if it is ever shown it needs a move first, as it would
    // stand at the left edge and overlap btnPlayBackward.
    btnConfig->hide();
    btnPlayBackward = MakeButton(pnlBox, "btnPlayBackward", 1, QString::fromUtf8("이전 파일 재생"), 114);
    btnPlayBackward->move(10, 3);
    btnPlay = MakeButton(pnlBox, "btnPlay", 3, QString::fromUtf8("재생/일시멈줌"), 116);
    btnPlay->move(42, 3);
    btnStop = MakeButton(pnlBox, "btnStop", 5, QString::fromUtf8("재생 종료"), 117);
    btnStop->move(74, 3);
    btnNextFrame = MakeButton(pnlBox, "btnNextFrame", 2, QString::fromUtf8("다음 파일 재생"), 115);
    btnNextFrame->move(106, 3);
    btnPrevEvent = MakeButton(pnlBox, "btnPrevEvent", 40, "Previous event (Shift+E)", 250);
    btnPrevEvent->move(140, 3);
    btnNextEvent = MakeButton(pnlBox, "btnNextEvent", 41, "Next event (E)", 251);
    btnNextEvent->move(172, 3);
    // The caption over the rate the slider stands at.
    Label9 = MakeLabel(pnlBox, "Label9", "Speed", QRect(202, 2, 54, 17), 118);
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSpeedRate = MakeLabel(pnlBox, "lblSpeedRate", QString(), QRect(202, 18, 54, 16));
    lblSpeedRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSpeedRate->setStyleSheet("color: #7fd4ff; font-size: 11px;");
    trkSpeed = MakeSlider(pnlBox, "trkSpeed", -3, 3, -2, QRect(258, 8, 50, 20));
    trkSpeed->setTickPosition(QSlider::TicksBelow);
    // The default page step of 10 exceeds the whole range of -3 to 3, so a single page movement
    // would jump to an end. With 1 it moves by one mark.
    trkSpeed->setPageStep(1);
    trkSpeed->setToolTip(QStringLiteral("Playback rate (\u2212 slower, + faster)"));
    SetTag(trkSpeed, 289);
    btnLanguage = MakeButton(pnlBox, "btnLanguage", 6, "", 136);
    btnLanguage->setText("Language");
    btnLanguage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Replaces the fixed 30 x 30, which has no room for the caption beside the icon. The button
    // ends at 310 + 112 = 422, before btnBright at 428.
    btnLanguage->setFixedSize(112, 30);
    btnLanguage->move(310, 3);
    btnBright = MakeButton(pnlBox, "btnBright", 7, QString::fromUtf8("밝기, 명도, 채도"), 138);
    btnBright->move(428, 3);
    btnSound = MakeButton(pnlBox, "btnSound", 8, QString::fromUtf8("소리켜기/끄기"), 137);
    btnSound->move(462, 3);
    trkVolume = MakeSlider(pnlBox, "trkVolume", 0, 128, 64, QRect(496, 8, 150, 20));
    prbLeft = Named(new TLevelBar(pnlBox), "prbLeft");
    prbLeft->setGeometry(660, 3, 10, 30);
    prbRight = Named(new TLevelBar(pnlBox), "prbRight");
    prbRight->setGeometry(674, 3, 10, 30);

    imgSensor = Named(new QLabel(Shader), "imgSensor");
    imgSensor->setGeometry(15, 69, 565, 65);
    imgSensor->setStyleSheet("background: black;");
    // A sibling of the graph, not its child, so its position is in Shader's coordinates: x 45 is
    // 30 pixels into the graph, which starts at 15. Being created later keeps it visible above the
    // graph. It is not anchored below, so its position and height do not follow a resize through
    // this layout.
    shpLine = Named(new QFrame(Shader), "shpLine");
    shpLine->setGeometry(45, 75, 1, 55);
    shpLine->setStyleSheet("background: aqua; border: none;");
    Label4 = MakeLabel(Shader, "Label4", "Left/Right :", QRect(586, 74, 72, 18), 110);
    Label6 = MakeLabel(Shader, "Label6", "Front/Rear :", QRect(586, 94, 72, 18), 111);
    Label5 = MakeLabel(Shader, "Label5", "Up/Down :", QRect(586, 114, 72, 18), 112);
    lblLR = MakeLabel(Shader, "lblLR", "0.000", QRect(656, 74, 42, 18));
    lblLR->setStyleSheet("color: lime;");
    lblFR = MakeLabel(Shader, "lblFR", "0.000", QRect(656, 94, 42, 18));
    lblFR->setStyleSheet("color: yellow;");
    lblUD = MakeLabel(Shader, "lblUD", "0.000", QRect(656, 114, 42, 18));
    lblUD->setStyleSheet("color: red;");
    // setStyleSheet replaces the whole sheet, so the size is appended to keep the colour: lblLR
    // ends up with "color: lime;font-size: 10px;". This relies on the earlier text ending in a
    // semicolon or being empty.
    for (QLabel* l : {Label4, Label6, Label5, lblLR, lblFR, lblUD})
        l->setStyleSheet(l->styleSheet() + "font-size: 10px;");

    pnlBright = Named(new QWidget(Shader), "pnlBright");
    pnlBright->setAttribute(Qt::WA_StyledBackground);
    // The same rectangle as the graph. Created after imgSensor and shpLine, the panel covers both
    // while it is shown, and hiding it uncovers them.
    pnlBright->setGeometry(15, 69, 565, 65);
    Label1 = MakeLabel(pnlBright, "Label1", "Bright", QRect(10, 4, 60, 18), 131);
    Label2 = MakeLabel(pnlBright, "Label2", "Sat.", QRect(10, 23, 60, 18), 132);
    Label3 = MakeLabel(pnlBright, "Label3", "Hue", QRect(10, 42, 60, 18), 134);
    trkBright = MakeSlider(pnlBright, "trkBright", -100, 100, 0, QRect(75, 4, 380, 18));
    trkSat = MakeSlider(pnlBright, "trkSat", -100, 100, 0, QRect(75, 23, 380, 18));
    trkHue = MakeSlider(pnlBright, "trkHue", -100, 100, 0, QRect(75, 42, 380, 18));
    btnReset = MakeButton(pnlBright, "btnReset", -1, "Reset", 135);
    btnReset->setText("Reset");
    btnReset->setFixedSize(84, 26);
    btnReset->setStyleSheet("border: 1px solid #555b66;");
    btnReset->move(470, 19);
    pnlBright->hide();

    // As the window grows the timeline and the graph widen; the graph also takes the
    // height the front view leaves.
    (new TAnchorLayout(pnlControl))->Anchor(Shader, akLeft | akTop | akRight | akBottom);
    // One layout serves the direct children of one widget, so Shader, Panel7 and pnlBright each
    // have their own. The controls inside pnlBox get none and keep their places while the box
    // widens.
    auto* shader = new TAnchorLayout(Shader);
    shader->Anchor(Panel7, akLeft | akTop | akRight);
    shader->Anchor(pnlBox, akLeft | akTop | akRight);
    shader->Anchor(imgSensor, akLeft | akTop | akRight | akBottom);
    // Must keep the same anchors as imgSensor, or the panel would no longer cover the graph after
    // a resize. With Shader 200 wider and 100 taller, both go from 565 x 65 to 765 x 165.
    shader->Anchor(pnlBright, akLeft | akTop | akRight | akBottom);
    for (QWidget* w : {Label4, Label6, Label5, lblLR, lblFR, lblUD}) shader->Anchor(w, akTop | akRight);
    auto* timeline = new TAnchorLayout(Panel7);
    timeline->Anchor(trkBar, akLeft | akTop | akRight);
    timeline->Anchor(tripBar, akLeft | akTop | akRight);
    timeline->Anchor(pnlTimeStamp, akTop | akRight);
    auto* bright = new TAnchorLayout(pnlBright);
    for (QWidget* w : {trkBright, trkSat, trkHue}) bright->Anchor(w, akLeft | akTop | akRight);
    bright->Anchor(btnReset, akTop | akRight);
}

// Needs Panel9. The top row holds the media button, the drive label and the trip check box, the
// filters follow at y 38, and the tables take the rest from y 64.
void TfrmMain::BuildListPanel()
{
    btnOpenFolder = MakeButton(Panel9, "btnOpenFolder", 21, "", 154);
    btnOpenFolder->setText(QString::fromUtf8("미디어 선택"));
    btnOpenFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnOpenFolder->setFixedSize(150, 28);
    btnOpenFolder->move(6, 5);
    btnOpenFolder->setStyleSheet("border: 1px solid #4a5160; background: #263040;");
    pnlDriveLetter = MakeLabel(Panel9, "pnlDriveLetter", "", QRect(162, 5, 164, 28));
    pnlDriveLetter->setStyleSheet("color: #9fd0ff;");

    struct Radio {
        QRadioButton** r;
        const char* name;
        const char* text;
        int tag;
    };
    const Radio radios[] = {{&chkAll, "chkAll", "All", 127},
                            {&chkNormal, "chkNormal", "Normal", 128},
                            {&chkEvent, "chkEvent", "Event", 130},
                            {&chkManual, "chkManual", "Manual", 152},
                            {&chkParking, "chkParking", "Parking", 161}};
    // Steps of 95 place the five buttons at 6, 101, 196, 291 and 386; the last ends at 480 of the
    // panel's 485. LayoutFilterRadios later spreads them by the width of their texts.
    int x = 6;
    for (const Radio& r : radios) {
        *r.r = Named(new QRadioButton(QString::fromLatin1(r.text), Panel9), r.name);
        (*r.r)->setGeometry(x, 38, 94, 22);
        (*r.r)->setFocusPolicy(Qt::NoFocus);
        SetTag(*r.r, r.tag);
        x += 95;
    }
    // Radio buttons with the same parent exclude one another, so a choice among the filters clears
    // this one. Moving one of them to another parent would break that.
    chkAll->setChecked(true);

    // The trip table (while the list is grouped) over the recordings, in the room
    // under the filters.
    pnlList = Named(new QWidget(Panel9), "pnlList");
    // 64 + 198 = 262, the full height of Panel9. The trip check box stays outside this widget, so
    // it remains usable whichever tables are shown.
    pnlList->setGeometry(0, 64, 485, 198);
    auto* listRoom = new QVBoxLayout(pnlList);
    listRoom->setContentsMargins(0, 0, 0, 0);
    listRoom->setSpacing(2);
    grdFiles = Named(new QTableView(pnlList), "grdFiles");
    grdFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFiles->verticalHeader()->hide();
    // The hidden vertical header still sets the row height, 22 pixels here.
    grdFiles->verticalHeader()->setDefaultSectionSize(22);
    grdFiles->setAlternatingRowColors(true);
    grdFiles->horizontalHeader()->setHighlightSections(false);

    chkTrips = Named(new QCheckBox(QStringLiteral("Group by trip"), Panel9), "chkTrips");
    chkTrips->setGeometry(330, 5, 150, 28);
    chkTrips->setFocusPolicy(Qt::NoFocus);
    SetTag(chkTrips, 252);
    grdTrips = Named(new QTableView(pnlList), "grdTrips");
    grdTrips->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTrips->setSelectionMode(QAbstractItemView::SingleSelection);
    grdTrips->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdTrips->verticalHeader()->hide();
    grdTrips->verticalHeader()->setDefaultSectionSize(22);
    // While hidden, the trip table takes no room and the recordings fill the whole area.
    grdTrips->hide();
    // The order on screen comes from these calls, not from creation: the trips are added first and
    // so stand above the recordings, though grdFiles was made earlier.
    listRoom->addWidget(grdTrips);
    // The stretch of 1 against 0 gives the spare height to the recordings, so the trip table stays
    // near its own preferred height as the panel grows.
    listRoom->addWidget(grdFiles, 1);
    (new TAnchorLayout(Panel9))->Anchor(pnlList, akLeft | akTop | akRight | akBottom);
}

}  // namespace vistrak
