/*
 * Builds a panel with one row per entry of the key-help table: the printed keys on the left, their
 * description on the right. The constructor sets only the keys; the descriptions and title get
 * their text from Fill each time ShowHelp runs, so a change of language takes effect at the next
 * showing. A panel that is already open keeps its texts.
 */
#include "KeyHelpOverlay.h"

#include "NavigationKeys.h"
#include "TextTables.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vistrak {

TKeyHelpOverlay::TKeyHelpOverlay(QWidget* window, const TTextTables& texts) : QFrame(window), m_texts(texts)
{
    setObjectName("frmKeyHelp");
    setStyleSheet("#frmKeyHelp { background: rgba(16, 18, 22, 235); border: 1px solid #5a6270; border-radius: 6px; }"
                  "QLabel { color: #e8ecf2; background: transparent; }"
                  "QLabel[role=\"keys\"] { color: #ffd479; font-weight: bold; }");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 12, 18, 14);
    outer->setSpacing(8);
    m_title = new QLabel(this);
    m_title->setObjectName("lblKeyHelpTitle");
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    big.setBold(true);
    m_title->setFont(big);
    outer->addWidget(m_title, 0, Qt::AlignHCenter);
    m_rows = new QGridLayout;
    m_rows->setHorizontalSpacing(18);
    m_rows->setVerticalSpacing(3);
    outer->addLayout(m_rows);
    for (const TKeyHelpRow& row : KeyHelpRows()) {
        auto* keys = new QLabel(QString::fromUtf8(row.keys), this);
        keys->setProperty("role", "keys");
        auto* what = new QLabel(this);
        // Fill finds the description labels by this tag. The title and the key labels have none,
        // read as 0 there and are skipped.
        what->setProperty("helpTag", row.tag);
        // Read once before both adds, since adding the first label makes the grid grow.
        const int r = m_rows->rowCount();
        m_rows->addWidget(keys, r, 0, Qt::AlignRight);
        m_rows->addWidget(what, r, 1, Qt::AlignLeft);
    }
    hide();
}

void TKeyHelpOverlay::Fill()
{
    // Without a current language the English texts show.
    const auto text = [this](int tag) {
        const QString t = m_texts.Text(tag);
        return t.isEmpty() ? m_texts.Text(QString::fromLatin1(kLangENG), tag) : t;
    };
    m_title->setText(text(kTagKeyHelpTitle));
    for (QLabel* l : findChildren<QLabel*>()) {
        const int tag = l->property("helpTag").toInt();
        if (tag > 0) l->setText(text(tag));
    }
}

void TKeyHelpOverlay::ShowHelp()
{
    // The order matters: the new texts decide the size, and the size decides the centred position.
    Fill();
    // The rows' grid keeps the sizes of the texts it was last laid out with (a
    // label's new text reaches only the outer layout): a longer language would be cut.
    m_rows->invalidate();
    adjustSize();
    // A panel taller than the window starts at its top edge: 400 high with a panel of 500 would
    // give -50, so 0 is used.
    if (QWidget* w = parentWidget()) move((w->width() - width()) / 2, std::max(0, (w->height() - height()) / 2));
    show();
    raise();
}

void TKeyHelpOverlay::Toggle()
{
    if (isVisible()) hide();
    else ShowHelp();
}

void TKeyHelpOverlay::mousePressEvent(QMouseEvent*) { hide(); }

}  // namespace vistrak
