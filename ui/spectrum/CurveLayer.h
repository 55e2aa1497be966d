#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The ids of the spectrum view's six curve layers, drawn in the order of the setting
    "curveDrawOrder" (first drawn first, so the last is on top). The oscilloscope reads the
    same setting and keeps only the ids 0 to 2. */
struct CurveLayer
{
    static constexpr int ghost = 0;
    static constexpr int primary = 1;
    static constexpr int secondary = 2;
    static constexpr int peakHold = 3;
    static constexpr int referenceLines = 4;
    static constexpr int targetCurve = 5;
    static constexpr int count = 6;

    /** Names shown in the preferences, by id. */
    static juce::String name (int id);

    /** 1, 2, 0, 3, 4, 5: live curves first, the ghost over them, then hold, lines and target. */
    static std::vector<int> defaultOrder();

    /** The ids of a stored text, split at every "," (empty tokens included), each read as its
        leading integer (0 when there is none), keeping the values firstId..lastId in order. */
    static std::vector<int> parseOrder (const juce::String& text, int firstId = ghost, int lastId = targetCurve);

    /** The ids joined by "," without spaces ("1,2,0,3,4,5"); empty for an empty order. */
    static juce::String formatOrder (const std::vector<int>& order);
};
