#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** A colour button: shows its colour (and an optional caption) and, on a click, opens a
    colour picker in a call-out over the editor's content root (component id
    "ovelin.contentRoot"), or on the desktop when it has no such ancestor. Every colour picked
    there arrives opaque through onChange.

    The call-out owns the picker and can outlive the swatch (the preferences panel may close
    while it is open). The swatch therefore holds both only by SafePointer, and its destructor
    stops listening to the picker and dismisses the call-out, so that no change message can
    reach a destroyed swatch.

    Message thread only. */
class ColourSwatch : public juce::Component,
                     private juce::ChangeListener
{
public:
    /** Component id of the ancestor the call-out is added to. */
    static constexpr const char* contentRootId = "ovelin.contentRoot";
    /** Size of the picker in the call-out. */
    static constexpr int pickerWidth = 200, pickerHeight = 260;

    ColourSwatch() = default;
    ~ColourSwatch() override;

    /** Shown colour; the owner sets it and repaints. */
    juce::Colour colour { 0x00000000u };
    /** Text drawn over the colour; empty for none. */
    juce::String caption;
    /** Called with every colour the picker reports (always opaque). */
    std::function<void (juce::Colour)> onChange;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The picker of the open call-out, null when none is open (for the owner's tests). */
    juce::ColourSelector* getOpenSelector() const noexcept { return selector.getComponent(); }
    /** The open call-out, null when none is open. */
    juce::CallOutBox* getOpenCallOut() const noexcept { return callOut.getComponent(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Stops listening to the open picker and dismisses its call-out (deleted later by JUCE). */
    void closePicker();

    juce::Component::SafePointer<juce::ColourSelector> selector;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};
