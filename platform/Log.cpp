/*
 * Makes each log message printable, then hands it to the calling thread's sink, or to stderr when
 * that thread has none. A sink gets every level, while stderr shows Info only when the verbose
 * switch, shared by all threads, is on. A LogCapture is such a sink and restores the previous one
 * when destroyed, so nested captures must end in reverse order.
 */
#include "platform/Log.h"

#include <iostream>

namespace {

// Per thread, so a run on one thread collects its own faults.
Log::Sink& CurrentSink() {
    thread_local Log::Sink sink;
    return sink;
}

bool& Verbose() {
    static bool verbose = false;
    return verbose;
}

} // namespace

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

std::string Log::Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where plain char is signed, UTF-8 bytes from 0x80 up would be negative and wrongly pass
        // the < 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            const char* digits = "0123456789abcdef";
            out += "\\x";
            // A newline is 10: 10 >> 4 is 0 and 10 & 15 is 10, giving \x0a.
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view raw) {
    const std::string printable = Printable(raw);
    const std::string_view message = printable;
    if (CurrentSink()) {
        CurrentSink()(level, message);
        return;
    }
    switch (level) {
    case LogLevel::Info:
        if (Verbose()) {
            std::cerr << message << '\n';
        }
        break;
    case LogLevel::Warning:
        std::cerr << "warning: " << message << '\n';
        break;
    case LogLevel::Error:
        std::cerr << "error: " << message << '\n';
        break;
    }
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetVerbose(bool verbose) {
    Verbose() = verbose;
}

LogCapture::LogCapture() {
    // The sink keeps this object's address, so the capture must be destroyed on the thread that
    // made it. Info messages are dropped.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) {
            errors_.emplace_back(message);
        } else if (level == LogLevel::Warning) {
            warnings_.emplace_back(message);
        }
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
}

// Looks within one message at a time; empty text matches as soon as any message is held.
bool LogCapture::Contains(std::string_view text) const {
    for (const auto* list : {&errors_, &warnings_}) {
        for (const auto& line : *list) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

void LogCapture::Clear() {
    errors_.clear();
    warnings_.clear();
}
