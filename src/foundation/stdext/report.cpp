#include "foundation/stdext/report.h"

#include <iostream>

namespace stdext
{

namespace
{
// a plain pointer: set during static initialisation, whatever the order of the files
ErrorReporter s_reporter = nullptr;
} // namespace

void set_error_reporter(ErrorReporter reporter)
{
    s_reporter = reporter;
}

void report_error(const std::string& message, const std::string& operation)
{
    if (s_reporter)
        s_reporter(message, operation);
    else
        std::cerr << "ERROR: " << message << std::endl;
}

} // namespace stdext
