#pragma once

// Paints a component the way its window does: only the areas it asked to repaint since the
// last paint, instead of the whole component.
#include <juce_gui_basics/juce_gui_basics.h>

/** Installed as the component's cached image (the component owns it from then on), it collects
    the component's repaint requests; paintInto draws the component clipped to them. */
class RepaintedAreas : public juce::CachedComponentImage
{
public:
    static RepaintedAreas& installOn (juce::Component& c)
    {
        auto* areas = new RepaintedAreas (c);
        c.setCachedComponentImage (areas);
        return *areas;
    }

    /** Paints what was asked for since the last call into the image (nothing when nothing was);
        clearFirst clears those areas first, as the Linux window does with its ARGB image. */
    void paintInto (juce::Image& image, bool clearFirst = false)
    {
        if (! requested.isEmpty())
        {
            if (clearFirst)
                for (const auto& area : requested)
                    image.clear (area);

            juce::Graphics g (image);
            g.reduceClipRegion (requested);
            component.paintEntireComponent (g, true);
        }

        requested.clear();
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, true); }
    bool invalidateAll() override { requested.add (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { requested.add (area); return true; }
    void releaseResources() override {}

private:
    explicit RepaintedAreas (juce::Component& c) : component (c) {}
    juce::Component& component;
    juce::RectangleList<int> requested;
};
