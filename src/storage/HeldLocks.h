#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace palkeep::fs {

// The locks this program's running saves hold on their scratch files, by path, each a handle
// that `Close` closes: a lock is let go of once its file is placed or removed, and a new lock
// under a name still held lets go of the old one.
template <typename Handle, auto Close>
class HeldLocks {
public:
    HeldLocks() = default;
    HeldLocks(const HeldLocks&) = delete;
    HeldLocks& operator=(const HeldLocks&) = delete;

    void hold(const std::string& path, Handle lock)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto old = m_held.find(path);
        if (old != m_held.end())
            Close(old->second);
        m_held[path] = lock;
    }

    // What closing the lock gave, or none where none was held.
    auto release(const std::string& path) -> std::optional<decltype(Close(std::declval<Handle>()))>
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto held = m_held.find(path);
        if (held == m_held.end())
            return std::nullopt;
        const auto closed = Close(held->second);
        m_held.erase(held);
        return closed;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, Handle> m_held;
};

} // namespace palkeep::fs
