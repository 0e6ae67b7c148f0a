#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// Records the draws, program switches and uniform uploads the code under test makes while a log
// lives. An executable that uses it links GLCallLog.cpp from qrv_test_support, which defines the
// executable's own glDrawArrays: the program's calls reach it instead of the driver's (it passes
// them on), and its glFlush. The GLEW entry points are redirected for the log's lifetime.
class GLCallLog
{
public:
    struct Draw {
        GLenum mode;
        GLsizei count;
    };

    GLCallLog()
    {
        s_current = this;
        redirect<&__glewUseProgram, GLuint>("glUseProgram");
        redirect<&__glewUniform1i, GLint, GLint>("glUniform1i");
        redirect<&__glewUniform1f, GLint, GLfloat>("glUniform1f");
        redirect<&__glewUniform2f, GLint, GLfloat, GLfloat>("glUniform2f");
        redirect<&__glewUniform4f, GLint, GLfloat, GLfloat, GLfloat, GLfloat>("glUniform4f");
        redirect<&__glewUniformMatrix3fv, GLint, GLsizei, GLboolean, const GLfloat*>("glUniformMatrix3fv");
    }
    ~GLCallLog()
    {
        for (const std::function<void()>& restore : m_restores)
            restore();
        s_current = nullptr;
    }
    GLCallLog(const GLCallLog&) = delete;
    GLCallLog& operator=(const GLCallLog&) = delete;

    static GLCallLog* current() { return s_current; }

    std::vector<Draw> draws;
    // what glUseProgram was given, in order
    std::vector<GLuint> programs;
    // the names of the uniform calls, in order
    std::vector<std::string> uploads;
    int flushes = 0;

private:
    // The driver's entry point of one slot, and what a call through it records.
    template <auto* Slot, class... Args> struct Recorder {
        static inline std::remove_pointer_t<decltype(Slot)> driver = nullptr;
        static inline const char* name = nullptr;
        static void GLAPIENTRY call(Args... args)
        {
            s_current->note(name, args...);
            driver(args...);
        }
    };

    // a uniform call by its name, a program switch by its program
    template <class... Args> void note(const char* name, Args...) { uploads.push_back(name); }
    void note(const char*, GLuint program) { programs.push_back(program); }

    template <auto* Slot, class... Args> void redirect(const char* name)
    {
        using Record = Recorder<Slot, Args...>;
        Record::driver = *Slot;
        Record::name = name;
        *Slot = &Record::call;
        m_restores.push_back([] { *Slot = Record::driver; });
    }

    static GLCallLog* s_current;
    std::vector<std::function<void()>> m_restores;
};
