#pragma once
// A flat tool button whose picture is chosen by an image index. Buttons that keep
// a state in their picture (play/pause 3/4, sound on/off 8/9, zoom off/on 16/17)
// are tested through imageIndex().
#include <QToolButton>

namespace vistrak {

class TImageButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(int imageIndex READ imageIndex WRITE setImageIndex)
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit TImageButton(QWidget* parent = nullptr, int imageIndex = -1);

    int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Resource path of the picture for an image index (empty when none).
    static QString IconPath(int imageIndex);

private:
    int m_imageIndex = -1;
    int m_tag = 0;
};

}  // namespace vistrak
