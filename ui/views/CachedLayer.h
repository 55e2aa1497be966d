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
        the size, the scale of g or the key changed. */
    template <typename DrawLayer>
    void paint (juce::Graphics& g, int width, int height, const Key& key, DrawLayer&& drawLayer)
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

        g.drawImage (image, 0, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    }

    /** Drops the layer; the next paint draws it again. */
    void reset() { image = {}; }

private:
    juce::Image image;
    int layerWidth = 0, layerHeight = 0;
    float layerScale = 0.0f;
    Key layerKey {};
};
