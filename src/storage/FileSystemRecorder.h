#pragma once

#include "storage/FileSystem.h"

#include <optional>

// What each system's implementation shares: the last error, and the recorder a test drives.
namespace palkeep::fs::detail {

// Every call starts here. Records the call, and returns the fault it must meet, if any.
std::optional<testing::Fault> enter(const char* name, const std::string& target);
std::optional<testing::Fault> enter(const char* name, Handle file);
int injectedCode();

// Handles are known by the path they were opened with, in records and in errors.
void opened(Handle file, const std::string& path);
void closed(Handle file);
std::string pathOf(Handle file);

// Sets lastError() and returns false, for the common `return fail(...)`.
bool fail(FailureKind kind, int code, const std::string& path, std::string reason);

} // namespace palkeep::fs::detail
