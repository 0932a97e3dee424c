// Preloaded with LD_PRELOAD: when the first message box is shown, writes the monotonic
// clock in nanoseconds to standard output and ends the process at once.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

class FirstBox : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};

void watchForTheFirstBox()
{
    qApp->installEventFilter(new FirstBox(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchForTheFirstBox)
