#pragma once

#include "foundation/Logger.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

// Collects what the logger hands to its callback while the object lives. Every read polls the
// logger first, so lines still queued are included.
class LogCapture
{
public:
    struct Line {
        Fw::LogLevel level;
        std::string text;
        std::thread::id thread;
    };

    LogCapture()
    {
        g_logger.setOnLog([this](Fw::LogLevel level, const std::string& text, int64) {
            m_lines.push_back({level, text, std::this_thread::get_id()});
        });
    }
    // lines still queued are taken here, so none reaches the next test's capture
    ~LogCapture()
    {
        g_logger.poll();
        g_logger.setOnLog(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // what the logger has delivered, without polling it
    const std::vector<Line>& delivered() const { return m_lines; }

    const std::vector<Line>& all()
    {
        g_logger.poll();
        return m_lines;
    }

    // the texts so far, only those of one level when given
    std::vector<std::string> texts(std::optional<Fw::LogLevel> level = std::nullopt)
    {
        std::vector<std::string> result;
        for (const Line& line : all())
            if (!level || line.level == *level) result.push_back(line.text);
        return result;
    }

    // the texts since the last call
    std::vector<std::string> take()
    {
        std::vector<std::string> result = texts();
        m_lines.clear();
        return result;
    }

private:
    std::vector<Line> m_lines;
};
