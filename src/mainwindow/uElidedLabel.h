#pragma once

#include <QLabel>

// A one-line label whose text never widens its window: what does not fit its width ends in "…",
// and the whole text is its tooltip.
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

    QString fullText;
};
