#pragma once

#include <QLabel>

// A one-line label whose text never widens its window: it asks for its whole text's width, but
// when it gets less, what does not fit ends in "…", and the whole text is its tooltip. With the
// size policy Ignored it takes only the room its layout has left.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& AText);
    QString FullText() const { return fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    int FrameAndMargins() const;

    QString fullText;
};
