#pragma once
// The engine's error log. Everything that reports bad data or misuse from outside goes through
// here: stderr by default, or a sink that tests and tools install to read what was reported.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Replaces the calling thread's sink and returns the previous one; an empty sink restores
    // stderr. Each thread has its own, so a run on a worker thread collects its own lines.
    static Sink SetSink(Sink sink);
    // Info lines are dropped unless verbose (headless runs keep stdout for their summary).
    static void SetVerbose(bool verbose);
    // `text` with control characters (a NUL, a newline, an escape from a file name or a broken
    // content file) written as \xNN, so a message stays one readable line. Every line written
    // here goes through it.
    static std::string Printable(std::string_view text);
};

// Collects every line written while it lives, for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    // True when some error or warning line contains `text`.
    bool Contains(std::string_view text) const;
    void Clear();

private:
    Log::Sink previous_;
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};
