#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillory v1.0"));
    window.show();
    return QApplication::exec();
}
