#include "qt/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("palkeep"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PALKEEP_APP_ID));

    palkeep::qt::Form1 form(palkeep::defaultFriendsLocation());
    form.load();
    return QApplication::exec();
}
