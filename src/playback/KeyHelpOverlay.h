#pragma once
// The key-help overlay: a dark panel over the middle of the main window that
// lists every key and what it does, in the current language. "?" shows and hides
// it; Esc or a click hides it.
#include <QFrame>

class QGridLayout;
class QLabel;

namespace vistrak {

class TTextTables;

class TKeyHelpOverlay : public QFrame {
    Q_OBJECT
public:
    TKeyHelpOverlay(QWidget* window, const TTextTables& texts);

    void Toggle();
    // Fills the rows in the current language, sizes and centres the panel, shows it.
    void ShowHelp();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Fill();

    const TTextTables& m_texts;
    QLabel* m_title;
    QGridLayout* m_rows;
};

}  // namespace vistrak
