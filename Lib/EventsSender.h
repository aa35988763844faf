#pragma once

#include <algorithm>
#include <vector>

template <class Handler>
class IEventsSender {
public:
    /// Appends the handler unless it is there already. The sender does not own it.
    virtual void AddEventsHandler(Handler* handler) = 0;
    /// False when it was not registered.
    virtual bool RemoveEventsHandler(Handler* handler) = 0;

protected:
    ~IEventsSender() = default;
};

/// The handlers of an IEventsSender, in the order of their registration.
template <class Handler>
class CHandlerList {
public:
    void Add(Handler* handler)
    {
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
            m_handlers.push_back(handler);
    }

    bool Remove(Handler* handler)
    {
        const auto found = std::find(m_handlers.begin(), m_handlers.end(), handler);
        if (found == m_handlers.end())
            return false;
        m_handlers.erase(found);
        return true;
    }

    /// Calls every handler. A handler may change the list meanwhile.
    template <class Event, class... Arguments>
    void Notify(Event event, Arguments&&... arguments) const
    {
        for (size_t index = 0; index < m_handlers.size(); ++index)
            (m_handlers[index]->*event)(arguments...);
    }

    const std::vector<Handler*>& Handlers() const { return m_handlers; }

private:
    std::vector<Handler*> m_handlers;
};
