#include "ui/AppIcon.h"
#include "ui/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("palkeep"));
    QApplication::setWindowIcon(palkeep::ui::appIcon());

    palkeep::ui::Form1 form;
    form.load();
    return QApplication::exec();
}
