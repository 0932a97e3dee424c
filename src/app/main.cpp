#include "cli/CommandLine.h"
#include "controller/ConsoleReport.h"
#include "qt/Form1.h"
#include "qt/StartupStyle.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

int main(int argc, char* argv[])
{
    // The arguments are settled before Qt starts, so --help and friends need no display.
    const palkeep::Startup start = palkeep::startUp({argv + 1, argv + argc});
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
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("QT_QPA_PLATFORM")) {
        std::fputs(palkeep::noDisplayText().c_str(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setStyle(new palkeep::qt::StartupStyle);
    QApplication::setApplicationName(QStringLiteral("palkeep"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PALKEEP_APP_ID));

    palkeep::qt::Form1 form(start.location);
    form.load();
    return QApplication::exec();
}
