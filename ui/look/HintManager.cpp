#include "ui/look/HintManager.h"

#include <algorithm>

//==============================================================================
HintManager::Handle::Handle (HintManager* m, int entryId, std::shared_ptr<std::atomic<bool>> flag) noexcept
    : manager (m), id (entryId), alive (std::move (flag))
{
}

HintManager::Handle::~Handle()
{
    release();
}

HintManager::Handle::Handle (Handle&& other) noexcept
    : manager (std::exchange (other.manager, nullptr)),
      id (std::exchange (other.id, -1)),
      alive (std::move (other.alive))
{
}

HintManager::Handle& HintManager::Handle::operator= (Handle&& other) noexcept
{
    if (this != &other)
    {
        release(); // the hint this handle showed goes first
        manager = std::exchange (other.manager, nullptr);
        id = std::exchange (other.id, -1);
        alive = std::move (other.alive);
    }

    return *this;
}

void HintManager::Handle::release()
{
    if (manager == nullptr)
        return;

    if (alive != nullptr && alive->load())
        manager->remove (id);

    manager = nullptr;
    id = -1;
    alive.reset();
}

bool HintManager::Handle::isActive() const noexcept
{
    return manager != nullptr && alive != nullptr && alive->load();
}

//==============================================================================
HintManager::HintManager() = default;

HintManager::~HintManager()
{
    // First of all: outstanding handles must see that this manager is gone.
    alive->exchange (false);
}

HintManager::Handle HintManager::push (const juce::String& caption, const juce::String& text, int priority)
{
    const auto id = nextId++;
    entries.push_back ({ id, priority, { caption, text } });

    // Stable: a new hint goes behind every hint of the same or higher priority.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const HintEntry& a, const HintEntry& b) { return a.priority > b.priority; });

    notifyListener();
    return Handle (this, id, alive);
}

void HintManager::setListener (Listener newListener)
{
    listener = std::move (newListener);
    notifyListener();
}

void HintManager::setDefaultContent (HintContent content)
{
    defaultContent = std::move (content);
    notifyListener();
}

const HintManager::HintContent& HintManager::getCurrentContent() const noexcept
{
    return entries.empty() ? defaultContent : entries.front().content;
}

void HintManager::remove (int id)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [id] (const HintEntry& e) { return e.id == id; }),
                   entries.end());

    // Also when nothing had that id: the listener always hears the outcome of a release.
    notifyListener();
}

void HintManager::notifyListener()
{
    if (! listener)
        return;

    // A copy: the listener may push or release hints while it runs.
    const auto current = getCurrentContent();
    listener (current);
}
