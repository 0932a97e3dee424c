// The least a Qt Widgets program can do that palkeep does at start: one window, one message box.
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(258, 157);
    window.show();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MS-Palkeep"), QStringLiteral("You currently have 100 friends."),
                    QMessageBox::Ok, &window);
    box.exec();
    return QApplication::exec();
}
