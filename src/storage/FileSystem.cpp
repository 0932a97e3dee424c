#include "storage/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace palkeep::fs {

namespace {

struct Counter {
    bool counting = false;
    int failAt = 0;
    int error = 0;
    std::vector<std::string> calls;
};

Counter& counter()
{
    static Counter instance;
    return instance;
}

// True when this call is the one a test asked to fail; errno is then set.
bool injectedFailure(const char* name)
{
    Counter& c = counter();
    if (!c.counting)
        return false;
    c.calls.emplace_back(name);
    if (static_cast<int>(c.calls.size()) != c.failAt)
        return false;
    errno = c.error;
    return true;
}

// Reads and writes can be cut short by a signal before they move a byte; that is no failure.
template <typename Call>
long retryingInterrupts(Call call)
{
    long n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

int openFile(const std::string& path, int flags)
{
    if (injectedFailure("open"))
        return -1;
    return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}

long readFile(int fd, char* buffer, unsigned long size)
{
    if (injectedFailure("read"))
        return -1;
    return retryingInterrupts([&] { return ::read(fd, buffer, size); });
}

long writeFile(int fd, const char* data, unsigned long size)
{
    if (injectedFailure("write"))
        return -1;
    return retryingInterrupts([&] { return ::write(fd, data, size); });
}

int syncFile(int fd)
{
    if (injectedFailure("sync"))
        return -1;
    return ::fsync(fd);
}

int closeFile(int fd)
{
    if (injectedFailure("close")) {
        ::close(fd); // the descriptor must not leak even when the test fails the call
        return -1;
    }
    return ::close(fd);
}

int renameFile(const std::string& from, const std::string& to)
{
    if (injectedFailure("rename"))
        return -1;
    return ::rename(from.c_str(), to.c_str());
}

int removeFile(const std::string& path)
{
    if (injectedFailure("remove"))
        return -1;
    return ::unlink(path.c_str());
}

int syncFolder(const std::string& folder)
{
    if (injectedFailure("syncFolder"))
        return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::fsync(fd);
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return result;
}

namespace testing {

void startCounting(int failAt, int error)
{
    counter() = Counter{true, failAt, error, {}};
}

void stopCounting()
{
    counter().counting = false;
}

const std::vector<std::string>& calls()
{
    return counter().calls;
}

} // namespace testing

} // namespace palkeep::fs
