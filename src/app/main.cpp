#include "app/DisplayCheck.h"
#include "cli/CommandLine.h"
#include "controller/ConsoleReport.h"
#include "qt/Form1.h"
#include "qt/StartupStyle.h"

#include <QApplication>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// While Qt opens the display, what it says is held back: a display that answered may still
// refuse (another user's, a lost authorization), and Qt would then abort, advising a reinstall.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
palkeep::NoDisplay displayTried;
std::vector<HeldMessage> heldMessages;

void whileOpeningDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.category, text});
        return;
    }
    palkeep::NoDisplay display = displayTried;
    display.why = palkeep::NoDisplay::Why::Refused;
    const QString& first = heldMessages.empty() ? text : heldMessages.front().text;
    display.detail = first.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
    std::fputs(palkeep::noDisplayText(display).c_str(), stderr);
    std::fflush(stderr);
    _exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are settled before Qt starts, so --help and friends need no display.
    // One file system for the search, --where and the windows: every look and every save
    // passes the same seam.
    palkeep::FileSystem& files = palkeep::systemFileSystem();
    const palkeep::Startup start = palkeep::startUp({argv + 1, argv + argc}, files);
    if (!start.openWindows) {
        std::fputs(start.output.c_str(), stdout);
        // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "palkeep: write error: %s\n", std::strerror(errno));
            return 1;
        }
        std::fputs(start.errors.c_str(), stderr);
        return start.exitStatus;
    }

    // Without a display Qt would abort and advise reinstalling, which never helps. A platform
    // the user chose (offscreen, vnc, ...) is left to Qt.
    if (const auto missing = palkeep::app::missingDisplay(displayTried)) {
        std::fputs(palkeep::noDisplayText(*missing).c_str(), stderr);
        return 1;
    }

    // Only a display palkeep named is said to be the cause; a platform the user chose keeps
    // Qt's own words.
    const bool named = !displayTried.x11.empty() || !displayTried.wayland.empty();
    const QtMessageHandler before = named ? qInstallMessageHandler(whileOpeningDisplay) : nullptr;
    QApplication app(argc, argv);
    if (named)
        qInstallMessageHandler(before);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
    QApplication::setStyle(new palkeep::qt::StartupStyle);
    QApplication::setApplicationName(QStringLiteral("palkeep"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PALKEEP_APP_ID));

    palkeep::qt::Form1 form(start.location, nullptr, files);
    form.load();
    return QApplication::exec();
}
