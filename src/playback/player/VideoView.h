#pragma once
// TFFVideoView: the widget a TFFPlayer draws into. It fills its parent panel and
// follows the panel's size; the picture is scaled to the view. Mouse events pass
// through to the panel, so the panel's own handlers keep working. Black when empty.
#include <QImage>
#include <QWidget>

namespace vistrak {

class TFFVideoView : public QWidget {
    Q_OBJECT
public:
    explicit TFFVideoView(QWidget* panel);
    // The view inside `panel`, made on first use.
    static TFFVideoView* ForPanel(QWidget* panel);

    // The picture shown now as scaled for the view, perhaps a column wider (a null
    // image when empty). Window thread.
    QImage CurrentImage() const { return m_image; }
    void SetImage(const QImage& image);
    void Clear();
    // The view shows its picture for a close look (the full view): its player
    // decodes that picture in full, however small it is on the view.
    void SetFullDetail(bool on) { m_fullDetail = on; }
    bool FullDetail() const { return m_fullDetail; }

signals:
    // A new picture was handed to the view.
    void ImageShown();

public:
    // Size in device pixels that frames should be scaled to.
    QSize TargetSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage m_image;
    bool m_fullDetail = false;
};

}  // namespace vistrak
