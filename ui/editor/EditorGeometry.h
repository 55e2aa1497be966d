#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

/** The arithmetic between the editor's logical (unscaled) pixels and its window pixels.
    Products and quotients are taken to the nearest integer, halves to even, so that a size
    scaled and scaled back is the size it was. Message thread (pure functions). */
namespace EditorGeometry
{
inline constexpr int minWidth = 1100, maxWidth = 2200;
inline constexpr int minHeight = 600, maxHeight = 1200;

/** Nearest integer, halves to even (the default floating-point rounding mode). */
inline int roundHalfEven (double value) { return (int) std::nearbyint (value); }

/** A logical length in window pixels at this scale. */
inline int scaled (int logical, float scale) { return roundHalfEven ((double) logical * (double) scale); }

/** A window length in logical pixels at this scale. */
inline int unscaled (int pixels, float scale) { return roundHalfEven ((double) pixels / (double) scale); }

/** The window's limits: the logical limits times the scale. Setting them constrains the
    current bounds at once. */
inline void applyResizeLimits (juce::AudioProcessorEditor& editor, float scale)
{
    editor.setResizeLimits (scaled (minWidth, scale), scaled (minHeight, scale),
                            scaled (maxWidth, scale), scaled (maxHeight, scale));
}
} // namespace EditorGeometry
