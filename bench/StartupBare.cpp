// The peer of the start-up benchmark: an empty Qt main window of the program's size.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1121, 780);
    window.show();
    return app.exec();
}
