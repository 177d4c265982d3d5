#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// One log for the process, written from every thread that runs a world:
// lines and sinks are taken one at a time. Recursive, as a sink may remove
// itself (or log) while it is called.
struct LogState {
    std::recursive_mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool toStderr = true;
    int errors = 0;
    int infos = 0;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::write(LogLevel level, std::string_view format, fmt::format_args args) {
    LogLine line{level, {}};
    try {
        line.text = fmt::vformat(format, args);
    } catch (const fmt::format_error&) {
        // A bad format string must not take the game down; keep the raw text.
        line.text = std::string(format);
    }
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    (level == LogLevel::Error ? s.errors : s.infos)++;
    if (s.toStderr) {
        std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "",
                     line.text.c_str());
    }
    // Sinks may remove themselves while being called; iterate over a copy of the ids.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(line);
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace_back(s.nextId, std::move(sink));
    return s.nextId++;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    auto& sinks = state().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](auto& e) { return e.first == id; }),
                sinks.end());
}

void Log::setStderr(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().toStderr = enabled;
}
int Log::errorCount() {
    std::lock_guard lock(state().mutex);
    return state().errors;
}
int Log::infoCount() {
    std::lock_guard lock(state().mutex);
    return state().infos;
}

LogCapture::LogCapture() {
    sinkId_ = Log::addSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    Log::removeSink(sinkId_);
}

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::infos() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == LogLevel::Info) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}

int LogCapture::count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(text) != std::string::npos;
    }));
}

}  // namespace engine
