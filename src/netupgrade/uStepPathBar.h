#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

// A row of step captions joined by ">", the current step highlighted and a failed step marked.
class TStepPathBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStepPathBar(int ACount, QWidget* AParent = nullptr);

    int Count() const { return int(FCaptions.size()); }
    QString Caption(int AIndex) const { return FCaptions.value(AIndex); }
    void SetCaption(int AIndex, const QString& AText);
    bool Failed(int AIndex) const { return FFailed.value(AIndex); }
    void SetFailed(int AIndex, bool AFailed);
    int Current() const { return FCurrent; }
    void SetCurrent(int AIndex);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QStringList FCaptions;
    QVector<bool> FFailed;
    int FCurrent = 0;
};
