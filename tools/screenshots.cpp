// Renders the main window, a message box and the help window to PNG files, as a user sees
// them with a few names loaded. Run on the offscreen platform; the folder is the argument.
#include "storage/FriendsPlaces.h"
#include "storage/WinePrefix.h"
#include "qt/Form1.h"
#include "qt/MessageBox.h"
#include "controller/EditMessages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

bool save(QWidget* window, const QString& path)
{
    window->show();
    QApplication::processEvents();
    return window->grab().save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Fixed look, so the pictures only change when the program does, not with the desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs");
    QDir().mkpath(out);

    QTemporaryDir prefix;
    qputenv("WINEPREFIX", prefix.path().toLocal8Bit());
    const QString friendsFile = QString::fromStdString(
        palkeep::nativePath(palkeep::FriendsPath, palkeep::locateDriveC()));
    QDir().mkpath(QFileInfo(friendsFile).path());
    QFile file(friendsFile);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write("Ann\r\nBj\xF6rn\r\n\"Smith, John\"\r\nZo\xEB\r\nQuelbrin\r\n");
    file.close();

    QString countMessage;
    palkeep::qt::setMessageObserver([&](const QString& text) { countMessage = text; });
    palkeep::qt::Form1 form(palkeep::locateFriendsFile());
    form.load();
    palkeep::qt::setMessageObserver(nullptr);

    bool ok = save(&form, out + "/main-window.png");
    auto box = palkeep::qt::createMessageBox(&form, countMessage);
    ok = save(box.get(), out + "/message-box.png") && ok;
    box->close();

    form.findChild<QAction*>(QStringLiteral("Help"))->trigger();
    ok = save(form.findChild<QWidget*>(QStringLiteral("Form2")), out + "/help-window.png") && ok;
    return ok ? 0 : 1;
}
