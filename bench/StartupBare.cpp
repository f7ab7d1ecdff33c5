// The peers of the start-up benchmark: an empty Qt main window of the program's size and, with
// --with-text, the same window showing one line of text, which adds what any window with text pays
// (the font configuration, a font and its glyphs).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1121, 780);
    if (QCoreApplication::arguments().contains(QLatin1String("--with-text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Serial port, baud rate, parity, data bits")));
    window.show();
    return app.exec();
}
