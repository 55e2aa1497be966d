#pragma once

#include <juce_graphics/juce_graphics.h>

// The one text typeface of the user interface. Text is drawn with the embedded regular
// JetBrains Mono face (through OvelinLookAndFeel::getTypefaceForFont); when that cannot be
// loaded, with the first installed family of a fixed list of monospace families.
// All functions may be called from any thread; their one-time state initialises under the
// language's thread-safe static initialisation. In practice they run on the message thread.

/** The family name of every font the program makes: the first installed candidate,
    else JUCE's "<Monospaced>" placeholder. Computed once; later calls return the cached name. */
juce::String pickMonospaceFamily();

/** The pick itself, over a given list of installed family names: the first candidate of
    "JetBrains Mono", "Menlo", "SF Mono", "Consolas", "DejaVu Sans Mono", "Liberation Mono",
    "Monaco", "Courier New" that appears in installed with exactly that case. */
juce::String pickMonospaceFamilyFrom (const juce::StringArray& installed);

/** A plain font of the given height in the picked family. */
juce::Font monospaceFont (float height);

/** monospaceFont (height) with the bold style flag added. */
juce::Font monospaceBoldFont (float height);

/** monospaceFont (height) asking for the typeface style "Light". */
juce::Font monospaceLightFont (float height);

/** The typeface made from the embedded "JetBrainsMonoRegular_ttf" resource, created on the
    first call and kept until the process ends; null when the resource is missing or empty
    or the typeface cannot be created. */
juce::Typeface::Ptr embeddedMonospaceTypeface();
