/*
 * Builds the twelve host parameters in one layout: six automatable audio controls (gain, dry/wet,
 * bypass, the two output enables, transient length), then six test-signal controls that hosts may
 * not automate. The add call takes them in the same order as the IDs are declared in ParameterIds.
 * Each ID carries one shared version hint. The test-signal frequency range is skewed so that its
 * centre sits at 1 kHz.
 */
#include "engine/ParameterLayout.h"

#include <cmath>

namespace
{
// Every parameter ID carries this version hint, so hosts can tell later additions apart.
constexpr int parameterVersion = 1;

// Every ID is built here, so changing parameterVersion changes the hint of all twelve parameters
// at once.
juce::ParameterID idOf (const char* id) { return { id, parameterVersion }; }

// The test-signal frequency range, skewed so that 1 kHz sits at the middle of the control.
constexpr float lowestTestFrequency = 20.0f;
constexpr float highestTestFrequency = 20000.0f;
constexpr float centreTestFrequency = 1000.0f;
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;
    using Choice = juce::AudioParameterChoice;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using BoolAttributes = juce::AudioParameterBoolAttributes;
    using ChoiceAttributes = juce::AudioParameterChoiceAttributes;

    // Without the skew, the control's midpoint on 20..20000 Hz would be the linear midpoint, 10010
    // Hz. With setSkewForCentre, normalised 0.5 maps to 1000 Hz, which is also the parameter's
    // default.
    juce::NormalisableRange<float> frequencyRange (lowestTestFrequency, highestTestFrequency);
    frequencyRange.setSkewForCentre (centreTestFrequency);

    // A generic lambda, so the same call marks the Bool, Choice and Float attribute types as not
    // automatable.
    const auto testOnly = [] (auto attributes) { return attributes.withAutomatable (false); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Gain moves in 0.1 dB steps over -60..12 and defaults to 0 dB, which setGain turns into
    // linear 1. Dry/wet is a percentage that defaults to 100, fully wet once the listener divides
    // it by 100. Transient length starts at 0.1 ms, so it always stays above zero. The choices
    // default to index 0, "Sine" and "Mono".
    layout.add (std::make_unique<Float> (idOf (ParameterIds::gain), "Gain",
                                         juce::NormalisableRange<float> (-60.0f, 12.0f, 0.1f), 0.0f,
                                         FloatAttributes().withLabel (" dB")),
                std::make_unique<Float> (idOf (ParameterIds::dryWet), "Dry/Wet",
                                         juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 100.0f,
                                         FloatAttributes().withLabel ("%")),
                std::make_unique<Bool> (idOf (ParameterIds::bypass), "Bypass", false, BoolAttributes()),
                std::make_unique<Bool> (idOf (ParameterIds::outputPrimaryEnable), "mid", true, BoolAttributes()),
                std::make_unique<Bool> (idOf (ParameterIds::outputSecondaryEnable), "Side", true, BoolAttributes()),
                std::make_unique<Float> (idOf (ParameterIds::transientLength), "Transient Length",
                                         juce::NormalisableRange<float> (0.1f, 10.0f, 0.1f), 1.0f,
                                         FloatAttributes().withLabel (" ms")),
                std::make_unique<Bool> (idOf (ParameterIds::testSignalEnable), "Test Signal", false,
                                        testOnly (BoolAttributes())),
                std::make_unique<Choice> (idOf (ParameterIds::testSignalType), "Test Type",
                                          juce::StringArray { "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" }, 0,
                                          testOnly (ChoiceAttributes())),
                std::make_unique<Float> (idOf (ParameterIds::testSignalFreq), "Test Freq", frequencyRange, centreTestFrequency,
                                         testOnly (FloatAttributes().withLabel (" Hz"))),
                std::make_unique<Float> (idOf (ParameterIds::testSignalLevelDb), "Test Level",
                                         juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f), -18.0f,
                                         testOnly (FloatAttributes().withLabel (" dBFS"))),
                std::make_unique<Choice> (idOf (ParameterIds::testSignalStereoMode), "Stereo",
                                          juce::StringArray { "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" }, 0,
                                          testOnly (ChoiceAttributes())),
                std::make_unique<Float> (idOf (ParameterIds::testSignalSweepRate), "Sweep Rate",
                                         juce::NormalisableRange<float> (1.0f, 60.0f, 0.5f), 10.0f,
                                         testOnly (FloatAttributes().withLabel (" s/dec"))));
    return layout;
}
