#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/** The parts of a component's picture that do not move with its data (background, titles,
    labels, scales), drawn once into an opaque image at the target's pixel scale and copied by
    each paint until the component's size, that scale or the owner's key changes.

    Key is any value with ==, holding what the layer's drawing depends on besides the size
    (theme colours, modes, ranges). The layer must cover every pixel of the component.

    Message thread only. */
template <typename Key>
class CachedLayer
{
public:
    /** Draws the layer over (0, 0, width, height) of g; first redraws it with drawLayer when
        the size, the scale of g or the key changed. A non-empty hole (component coordinates,
        used only where g does not scale) is left out: the owner covers it with opaque pixels
        of its own, so copying the layer there would be wasted. */
    template <typename DrawLayer>
    void paint (juce::Graphics& g, int width, int height, const Key& key, DrawLayer&& drawLayer,
                juce::Rectangle<int> hole = {})
    {
        if (width < 1 || height < 1)
            return;

        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (! image.isValid() || width != layerWidth || height != layerHeight || scale != layerScale || ! (key == layerKey))
        {
            // RGB: the layer is opaque, so a paint copies it instead of blending it.
            image = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) width * scale)),
                                 std::max (1, juce::roundToInt ((float) height * scale)), false, juce::SoftwareImageType());
            juce::Graphics layer (image);
            layer.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) width,
                                                              (float) image.getHeight() / (float) height));
            drawLayer (layer);
            layerWidth = width;
            layerHeight = height;
            layerScale = scale;
            layerKey = key;
        }

        hole = hole.getIntersection ({ width, height });
        if (hole.isEmpty() || layerScale != 1.0f)
        {
            g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
            return;
        }

        // The bands above and below the hole and the strips beside it, each copied on its own:
        // cutting the hole out of the clip instead would make every copy clip against it.
        const juce::Rectangle<int> parts[] = {
            { 0, 0, width, hole.getY() },
            { 0, hole.getBottom(), width, height - hole.getBottom() },
            { 0, hole.getY(), hole.getX(), hole.getHeight() },
            { hole.getRight(), hole.getY(), width - hole.getRight(), hole.getHeight() },
        };

        for (const auto& part : parts)
            if (! part.isEmpty() && g.clipRegionIntersects (part))
                g.drawImage (image, part.getX(), part.getY(), part.getWidth(), part.getHeight(),
                             part.getX(), part.getY(), part.getWidth(), part.getHeight());
    }

    /** Drops the layer; the next paint draws it again. */
    void reset() { image = {}; }

private:
    juce::Image image;
    int layerWidth = 0, layerHeight = 0;
    float layerScale = 0.0f;
    Key layerKey {};
};
