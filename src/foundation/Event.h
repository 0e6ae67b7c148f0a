#pragma once

#include "foundation/LuaObject.h"

#include <functional>

// A piece of deferred work queued on the dispatcher. Whoever holds the handle may cancel it or
// ask what became of it; the callback is released once it can no longer run, so what it
// captured does not outlive its use.
class Event : public LuaObject
{
public:
    using Callback = std::function<void()>;

    explicit Event(Callback callback);
    ~Event() override = default;

    virtual void execute();
    void cancel();

    bool isCanceled() const { return m_canceled; }
    bool isExecuted() const { return m_executed; }

protected:
    Callback m_callback;
    bool m_canceled = false;
    bool m_executed = false;
};

using EventPtr = stdext::shared_object_ptr<Event>;
