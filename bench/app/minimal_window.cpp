// The yardstick for the start-up benchmark: the least a Qt Widgets program does to show a
// main window. It reports "shown" the way Quillory does and then waits to be ended.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.show();
    fprintf(stderr, "quillory.window: shown\n");
    return QApplication::exec();
}
