#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The offscreen platform says on every window that it cannot raise it; that is not news.
// Call from initTestCase, after the test library has installed its own handler.
inline void silencePlatformNotices()
{
    static QtMessageHandler next = nullptr;
    next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.startsWith(QLatin1String("This plugin does not support")))
            next(type, context, text);
    });
}

// A drive C of its own in a temporary folder, with the friends file's folder made,
// so nothing a test does reaches the real home folder.
class WineDrive {
public:
    WineDrive()
    {
        qputenv("WINEPREFIX", m_prefix.path().toLocal8Bit());
        QDir().mkpath(friendsFolder());
    }
    ~WineDrive()
    {
        // Only when it is still ours: a newer drive may have taken its place already.
        if (qgetenv("WINEPREFIX") == m_prefix.path().toLocal8Bit())
            qunsetenv("WINEPREFIX");
    }

    QString driveC() const { return m_prefix.path() + "/drive_c"; }
    QString friendsFolder() const { return driveC() + "/program files/microsoft internet gaming zone/common"; }
    QString friendsFile() const { return friendsFolder() + "/Friends.txt"; }

private:
    QTemporaryDir m_prefix;
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// n lines "Friend1\r\n" ... "Friend<n>\r\n".
inline QByteArray numberedNames(int n)
{
    QByteArray bytes;
    for (int i = 1; i <= n; ++i)
        bytes += "Friend" + QByteArray::number(i) + "\r\n";
    return bytes;
}
