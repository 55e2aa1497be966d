#include "ui/look/Fonts.h"

#include "BinaryData.h"

juce::String pickMonospaceFamilyFrom (const juce::StringArray& installed)
{
    // Order of preference: the program's own face first, then the platforms' usual monospace families.
    static const char* const candidates[] = { "JetBrains Mono", "Menlo", "SF Mono", "Consolas",
                                              "DejaVu Sans Mono", "Liberation Mono", "Monaco", "Courier New" };

    for (auto* candidate : candidates)
        if (installed.contains (candidate, false)) // case-sensitive: "consolas" is not "Consolas"
            return candidate;

    return juce::Font::getDefaultMonospacedFontName();
}

juce::String pickMonospaceFamily()
{
    // The installed families are read once: a family installed while the program runs is seen at the next start.
    static const juce::String family = pickMonospaceFamilyFrom (juce::Font::findAllTypefaceNames());
    return family;
}

juce::Font monospaceFont (float height)
{
    return juce::Font (pickMonospaceFamily(), height, juce::Font::plain);
}

juce::Font monospaceBoldFont (float height)
{
    auto font = monospaceFont (height);
    return font.withStyle (font.getStyleFlags() | juce::Font::bold);
}

juce::Font monospaceLightFont (float height)
{
    return monospaceFont (height).withTypefaceStyle ("Light");
}

juce::Typeface::Ptr embeddedMonospaceTypeface()
{
    static const juce::Typeface::Ptr typeface = []() -> juce::Typeface::Ptr
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ("JetBrainsMonoRegular_ttf", size);

        if (data == nullptr || size <= 0)
            return nullptr;

        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }();

    return typeface;
}
