#pragma once

#include <QList>
#include <QSplitter>

// A splitter that remembers each pane's width while the pane is hidden and between runs: its
// "text" property is the widths as "devices,centre,log", so the property store keeps them. A pane
// shown for the first time gets the width its content asks for.
class TPaneSplitter : public QSplitter
{
    Q_OBJECT
    Q_PROPERTY(QString text READ WidthsText WRITE SetWidthsText)
public:
    explicit TPaneSplitter(QWidget* parent = nullptr);

    QString WidthsText() const;
    void SetWidthsText(const QString& AText);
    // The pane's remembered width, or AFallback when it has none yet.
    int RememberedWidth(int AIndex, int AFallback) const;
    // Shows or hides a pane; a shown pane takes its remembered width from the widest other pane.
    void SetPaneVisible(int AIndex, bool AVisible);

private:
    void Remember();

    QList<int> widths;
};
