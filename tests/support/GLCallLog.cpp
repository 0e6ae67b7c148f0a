#include "support/GLCallLog.h"

#include <dlfcn.h>

// Defined here, once, so that the log is in the executable exactly when a test uses it.
GLCallLog* GLCallLog::s_current = nullptr;

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using DrawArrays = void (*)(GLenum, GLint, GLsizei);
    static const auto driver = reinterpret_cast<DrawArrays>(dlsym(RTLD_NEXT, "glDrawArrays"));
    if (GLCallLog* log = GLCallLog::current()) log->draws.push_back({mode, count});
    driver(mode, first, count);
}

extern "C" void glFlush()
{
    using Flush = void (*)();
    static const auto driver = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "glFlush"));
    if (GLCallLog* log = GLCallLog::current()) ++log->flushes;
    driver();
}
