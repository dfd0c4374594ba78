// The yardstick: a plain Qt main window, shown, one turn of the event loop.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 658);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
