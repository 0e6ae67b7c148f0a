#pragma once

#include <string>

namespace stdext
{

// stdext sits below the logger, so what it refuses is reported through this hook, which the
// logger installs when it is made; without it the line goes to the standard error stream.
// operation: the reporting function's full signature (__PRETTY_FUNCTION__).
using ErrorReporter = void (*)(const std::string& message, const std::string& operation);

void set_error_reporter(ErrorReporter reporter);
void report_error(const std::string& message, const std::string& operation);

} // namespace stdext
