#pragma once

#include <optional>

namespace palkeep {

// The system palkeep runs on, where that changes what helps the user: Wine keeps no
// VirtualStore copies, and its rights are the Linux user's.
enum class Host {
    Posix,
    Windows, // real Windows
    Wine,    // the Windows program under Wine (its ntdll exports wine_get_version)
};

Host currentHost();

// Test seam: while set, currentHost() answers `host`. Pass std::nullopt to ask the system again.
void pretendHost(std::optional<Host> host);

} // namespace palkeep
