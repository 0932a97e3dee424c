#include "storage/FileSystemRecorder.h"

#include <map>

namespace palkeep::fs {

namespace {

struct Recorder {
    bool recording = false;
    int at = 0;
    testing::Fault fault = testing::Fault::Fail;
    int code = 0;
    std::vector<testing::Call> calls;
    std::map<Handle, std::string> paths;
    std::function<void(const testing::Call&)> hook;
};

Recorder& recorder()
{
    static Recorder instance;
    return instance;
}

Error& error()
{
    thread_local Error instance;
    return instance;
}

} // namespace

const Error& lastError()
{
    return error();
}

namespace detail {

std::optional<testing::Fault> enter(const char* name, const std::string& target)
{
    Recorder& r = recorder();
    if (!r.recording)
        return std::nullopt;
    r.calls.push_back({name, target});
    const bool faulty = static_cast<int>(r.calls.size()) == r.at;
    if (r.hook) {
        const testing::Call call = r.calls.back(); // the hook may make calls of its own
        r.hook(call);
    }
    return faulty ? std::optional(r.fault) : std::nullopt;
}

std::optional<testing::Fault> enter(const char* name, Handle file)
{
    if (!recorder().recording)
        return std::nullopt;
    return enter(name, pathOf(file));
}

int injectedCode()
{
    return recorder().code;
}

void opened(Handle file, const std::string& path)
{
    recorder().paths[file] = path;
}

void closed(Handle file)
{
    recorder().paths.erase(file);
}

std::string pathOf(Handle file)
{
    const auto known = recorder().paths.find(file);
    return known == recorder().paths.end() ? std::string() : known->second;
}

bool fail(FailureKind kind, int code, const std::string& path, std::string reason)
{
    error() = Error{kind, code, path, std::move(reason)};
    return false;
}

} // namespace detail

namespace testing {

void startRecording(int at, Fault fault, int code)
{
    Recorder& r = recorder();
    r.recording = true;
    r.at = at;
    r.fault = fault;
    r.code = code;
    r.calls.clear();
}

void stopRecording()
{
    recorder().recording = false;
}

const std::vector<Call>& calls()
{
    return recorder().calls;
}

void setCallHook(std::function<void(const Call&)> hook)
{
    recorder().hook = std::move(hook);
}

} // namespace testing

} // namespace palkeep::fs
