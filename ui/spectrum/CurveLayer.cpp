/*
 * Names, the default draw order and the stored text form of the curve layer ids, which parseOrder
 * and formatOrder convert back and forth.
 */
#include "ui/spectrum/CurveLayer.h"

juce::String CurveLayer::name (int id)
{
    switch (id)
    {
        case ghost: return "Ghost";
        case primary: return "Primary";
        case secondary: return "Secondary";
        case peakHold: return "Peak Hold";
        case referenceLines: return "Reference Lines";
        case targetCurve: return "Target Curve";
        default: return {};
    }
}

std::vector<int> CurveLayer::defaultOrder()
{
    return { primary, secondary, ghost, peakHold, referenceLines, targetCurve };
}

std::vector<int> CurveLayer::parseOrder (const juce::String& text, int firstId, int lastId)
{
    std::vector<int> ids;

    if (text.isEmpty())
        return ids;

    juce::StringArray tokens;
    tokens.addTokens (text, ",", "");

    for (const auto& token : tokens)
    {
        // With the default range a token without digits reads as 0 and is kept as the ghost id:
        // "1,,2" gives 1, 0, 2.
        const int id = token.getIntValue(); // leading blanks, a sign, digits; 0 when none

        // Ids out of range are dropped and repeated ids are kept in the order they appear.
        if (id >= firstId && id <= lastId)
            ids.push_back (id);
    }

    return ids;
}

juce::String CurveLayer::formatOrder (const std::vector<int>& order)
{
    juce::String text;

    for (size_t i = 0; i < order.size(); ++i)
    {
        // A comma goes before every id but the first, so {1, 2} becomes "1,2".
        if (i > 0)
            text << ",";

        text << order[i];
    }

    return text;
}
