#pragma once
// The game's log: two levels, information and error, with {0}-style
// placeholders. Sinks receive every line; tests attach a capture sink.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    template <class... Args>
    static void info(std::string_view format, Args&&... args) {
        write(LogLevel::Info, format, fmt::make_format_args(args...));
    }
    template <class... Args>
    static void error(std::string_view format, Args&&... args) {
        write(LogLevel::Error, format, fmt::make_format_args(args...));
    }

    // Returns an id for removeSink. Sinks are called in the order added.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Standard error gets every line unless turned off (tests turn it off).
    static void setStderr(bool enabled);

    // Counts since start-up, for the run report.
    static int errorCount();
    static int infoCount();

private:
    static void write(LogLevel level, std::string_view format, fmt::format_args args);
};

// Collects log lines while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    std::vector<std::string> errors() const;
    std::vector<std::string> infos() const;
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int sinkId_;
};

}  // namespace engine
