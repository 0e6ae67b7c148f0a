#include "foundation/Event.h"

#include <utility>

Event::Event(Callback callback) : m_callback(std::move(callback)) {}

void Event::execute()
{
    // Taken out before the call: a callback that cancels its own event must not destroy itself
    // while it runs, and the callback is gone afterwards even when it throws.
    Callback callback = std::exchange(m_callback, nullptr);
    if (m_canceled || m_executed || !callback) return;
    callback();
    m_executed = true;
}

void Event::cancel()
{
    m_canceled = true;
    m_callback = nullptr;
}
