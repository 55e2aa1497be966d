#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Decides which hint the hint bar shows: the pushed hint of highest priority (the oldest
    among equals), else the default content. Every change of the current hint goes to one
    listener. One manager per editor; the editor owns it and hands out pointers.

    Message thread only; there is no lock. Handles may outlive the manager: the shared
    alive flag turns them into no-ops once the manager is gone. */
class HintManager
{
public:
    /** What the hint bar shows: a short caption naming the input ("CLICK | KEY E") and a line of text. */
    struct HintContent
    {
        juce::String caption;
        juce::String text;
    };

    /** Keeps one pushed hint alive. Releasing it (explicitly, by destruction or by moving
        another handle into it) removes the hint. Movable, not copyable; a default-constructed
        handle is empty. */
    class Handle
    {
    public:
        Handle() = default;
        ~Handle();

        Handle (Handle&& other) noexcept;
        Handle& operator= (Handle&& other) noexcept;
        Handle (const Handle&) = delete;
        Handle& operator= (const Handle&) = delete;

        /** Removes the hint and tells the listener the current hint; then the handle is empty.
            Nothing for an empty handle; once the manager is gone the handle is only emptied. */
        void release();

        /** True while the handle refers to a hint of a living manager. */
        bool isActive() const noexcept;

    private:
        friend class HintManager;
        Handle (HintManager* manager, int id, std::shared_ptr<std::atomic<bool>> alive) noexcept;

        HintManager* manager = nullptr;
        int id = -1;
        std::shared_ptr<std::atomic<bool>> alive;
    };

    using Listener = std::function<void (const HintContent&)>;

    HintManager();
    ~HintManager();

    /** Adds a hint behind all hints of the same or higher priority, tells the listener the
        current hint and returns the handle that keeps the new one alive. */
    [[nodiscard]] Handle push (const juce::String& caption, const juce::String& text, int priority);

    /** Installs the listener and calls it at once with the current hint. */
    void setListener (Listener newListener);

    /** Replaces what is shown when no hint is pushed; tells the listener the current hint. */
    void setDefaultContent (HintContent content);

    /** The first hint's content when any is pushed, else the default content. */
    const HintContent& getCurrentContent() const noexcept;

private:
    struct HintEntry
    {
        int id;
        int priority;
        HintContent content;
    };

    void remove (int id);
    void notifyListener();

    std::vector<HintEntry> entries; // highest priority first; equal priorities in push order
    HintContent defaultContent;
    Listener listener;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    int nextId = 0;

    JUCE_DECLARE_NON_COPYABLE (HintManager)
};
