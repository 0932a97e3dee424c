#pragma once

#include <string>
#include <vector>

// The few file-system calls that load and save make. They behave like the POSIX
// calls of the same purpose (-1 and errno on failure) and pass through one place,
// so that a test can make any one of them fail on real files.
namespace palkeep::fs {

int openFile(const std::string& path, int flags);
long readFile(int fd, char* buffer, unsigned long size);
long writeFile(int fd, const char* data, unsigned long size);
int syncFile(int fd);
int closeFile(int fd);
int renameFile(const std::string& from, const std::string& to);
int removeFile(const std::string& path);
int syncFolder(const std::string& folder);

namespace testing {

// Counts every call from now on; the call numbered failAt (from 1) fails with
// `error` instead of running. failAt 0 fails nothing.
void startCounting(int failAt = 0, int error = 0);
void stopCounting();

// Names of the calls made since startCounting, the failed one included.
const std::vector<std::string>& calls();

} // namespace testing

} // namespace palkeep::fs
