#pragma once

// An environment variable set or cleared for a test's scope, and put back as it was when the
// scope ends, a failed REQUIRE too. POSIX only (setenv).
#include <cstdlib>
#include <optional>
#include <string>

class EnvVar {
public:
    EnvVar(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_saved = old;
        set(value);
    }
    ~EnvVar() { set(m_saved ? m_saved->c_str() : nullptr); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    void set(const char* value)
    {
        if (value)
            setenv(m_name, value, 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};
