#pragma once

// Helpers shared by the view and panel tests: what a component asked to repaint, and how far
// two rendered pictures lie apart.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace viewtest
{
/** Records the areas a component asks to repaint, without a window: installed as its cached
    image (owned by the component from then on) it is told of every repaint of the visible
    component, and it paints the component directly. A whole-component repaint is recorded
    as the local bounds. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** Makes the component visible and installs a recorder with an empty record. */
    static RepaintRecorder& installOn (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder (c);
        c.setVisible (true);
        c.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, true); }
    bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

    /** The smallest rectangle holding every recorded area (empty when there was none). */
    juce::Rectangle<int> united() const
    {
        juce::Rectangle<int> all;
        for (const auto& a : areas)
            all = all.isEmpty() ? a : all.getUnion (a);
        return all;
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    juce::Component& component;
};

/** The largest difference of any colour channel between two pictures of the same size
    (256 when the sizes differ). */
inline int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 256;

    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()) });
        }
    }

    return worst;
}
} // namespace viewtest
