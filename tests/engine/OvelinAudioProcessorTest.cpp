/*
 * Drives OvelinAudioProcessor as a host would: the published parameters with ranges and defaults,
 * the accepted bus layouts, parameter values reaching the DSP, which signal audio sinks, ghost
 * sinks and the DSP receive with and without a sidechain or reference mode, transport from a play
 * head, block timing, channel display state and the plugin factory. Processors are prepared
 * through the shared fixtures before any block is processed. Tests that register sinks or a play
 * head unregister them before the processor goes, and most tests run a table of cases whose names
 * are streamed into failure messages.
 */
#include "engine/OvelinAudioProcessor.h"
#include "engine/ParameterLayout.h"
#include "support/ProcessorFixtures.h"
#include "support/RecordingSinks.h"
#include "support/SignalBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ovelin::test;

namespace
{
constexpr double rate = 48000.0;
// 480 samples are 10 ms at 48 kHz, so the 50 ms gain ramp spans five blocks.
constexpr int blockSize = 480;
// Tolerance for a float sample multiplied by a gain factor.
constexpr float rounding = 1.0e-5f;

/** Prepares the processor as a host does. */
void prepare (OvelinAudioProcessor& processor) { ASSERT_TRUE (prepareProcessor (processor, rate, blockSize)); }

/** Enables the sidechain bus as stereo and prepares the processor. */
void prepareWithSidechain (OvelinAudioProcessor& processor) { ASSERT_TRUE (prepareProcessor (processor, rate, blockSize, true)); }

// Hands back whatever position the test stored, an empty Optional included, so a case can play a
// host that reports no position.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    juce::Optional<PositionInfo> position;
};
} // namespace

TEST (OvelinAudioProcessor, PublishesExactlyTheTwelveParameters)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* label;
        bool automatable;
    };
    // Rows follow the publication order: row i is compared with getParameters()[i], so reordering
    // the layout fails even if every id is still present.
    const Expected expected[] = {
        { "gain", "Gain", -60.0f, 12.0f, 0.0f, " dB", true },
        { "dryWet", "Dry/Wet", 0.0f, 100.0f, 100.0f, "%", true },
        { "bypass", "Bypass", 0.0f, 1.0f, 0.0f, "", true },
        { "outputPrimaryEnable", "mid", 0.0f, 1.0f, 1.0f, "", true },
        { "outputSecondaryEnable", "Side", 0.0f, 1.0f, 1.0f, "", true },
        { "transientLength", "Transient Length", 0.1f, 10.0f, 1.0f, " ms", true },
        { "testSignalEnable", "Test Signal", 0.0f, 1.0f, 0.0f, "", false },
        { "testSignalType", "Test Type", 0.0f, 4.0f, 0.0f, "", false },
        { "testSignalFreq", "Test Freq", 20.0f, 20000.0f, 1000.0f, " Hz", false },
        { "testSignalLevelDb", "Test Level", -60.0f, 0.0f, -18.0f, " dBFS", false },
        { "testSignalStereoMode", "Stereo", 0.0f, 5.0f, 0.0f, "", false },
        { "testSignalSweepRate", "Sweep Rate", 1.0f, 60.0f, 10.0f, " s/dec", false },
    };

    OvelinAudioProcessor processor;
    const auto& published = processor.getParameters();
    ASSERT_EQ (published.size(), 12);

    for (int i = 0; i < 12; ++i)
    {
        const auto& e = expected[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (published[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), juce::String (e.id)) << i;
        EXPECT_EQ (parameter->getName (100), juce::String (e.name)) << e.id;
        EXPECT_EQ (parameter->getLabel(), juce::String (e.label)) << e.id;
        EXPECT_EQ (parameter->isAutomatable(), e.automatable) << e.id;
        EXPECT_EQ (parameter->getNormalisableRange().start, e.minimum) << e.id;
        EXPECT_EQ (parameter->getNormalisableRange().end, e.maximum) << e.id;
        // The default comes back normalised; converting it to the plain range lets the table list
        // defaults in the parameter's own units.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue, 1.0e-3f) << e.id;
        EXPECT_EQ (parameter->getVersionHint(), 1) << e.id;
    }

    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
}

TEST (OvelinAudioProcessor, TestFrequencyPutsOneKilohertzAtTheMiddle)
{
    OvelinAudioProcessor processor;
    auto* frequency = processor.parameters.getParameter ("testSignalFreq");
    EXPECT_NEAR (frequency->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    // JUCE maps a normalised p to 20 + 19980 × p^(1/skew); for p = 0.5 to give 1000, 0.5^(1/skew)
    // must equal 980/19980, so skew = log 0.5 / log(980/19980), about 0.23.
    EXPECT_NEAR (frequency->getNormalisableRange().skew, std::log (0.5) / std::log (980.0 / 19980.0), 1.0e-5);
}

TEST (OvelinAudioProcessor, AcceptsOnlyStereoLayoutsWithOptionalStereoSidechain)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        Set input, sidechain, output;
        bool supported;
    };
    const Case cases[] = {
        { "stereo, no sidechain", Set::stereo(), Set::disabled(), Set::stereo(), true },
        { "stereo with stereo sidechain", Set::stereo(), Set::stereo(), Set::stereo(), true },
        { "mono main", Set::mono(), Set::disabled(), Set::mono(), false },
        { "input differs from output", Set::mono(), Set::disabled(), Set::stereo(), false },
        { "mono sidechain", Set::stereo(), Set::mono(), Set::stereo(), false },
        { "no input", Set::disabled(), Set::disabled(), Set::stereo(), false },
    };

    OvelinAudioProcessor processor;
    for (const auto& c : cases)
    {
        // Bus 0 is the main input and bus 1 the sidechain; disabled() stands for a sidechain the
        // host left off.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.name;
    }
}

TEST (OvelinAudioProcessor, AudioParametersReachTheDsp)
{
    OvelinAudioProcessor processor;
    prepare (processor);
    setPlain (processor, "dryWet", 100.0f);

    struct Case
    {
        float gainDb;
        float dryWetPercent;
        bool bypass;
        // Ratio of the settled output to the input: 0 % wet gives 1, 50 % wet at -20 dB gives 0.5
        // + 0.5 × 0.1 = 0.55, and bypass gives 1 whatever the gain.
        float expectedFactor;
    };
    // The gain ramp of 50 ms is longer than one block: each case runs enough blocks to settle.
    const Case cases[] = {
        { -6.0f, 100.0f, false, gainFromDb (-6.0f) },
        { -6.0f, 0.0f, false, 1.0f },
        { -20.0f, 50.0f, false, 0.5f + 0.5f * gainFromDb (-20.0f) },
        { -20.0f, 100.0f, true, 1.0f },
    };

    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        setPlain (processor, "gain", c.gainDb);
        setPlain (processor, "dryWet", c.dryWetPercent);
        setPlain (processor, "bypass", c.bypass ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer;
        // Twenty blocks of 480 samples are 200 ms, four times the gain ramp, so only the last
        // block is compared.
        for (int settle = 0; settle < 20; ++settle)
        {
            // A fresh sine every block, built with the same arguments as the reference below, so
            // the last output lines up with it sample for sample.
            buffer = makeSines (2, blockSize, 1000.0, rate, 0.5f);
            processor.processBlock (buffer, midi);
        }
        const auto input = makeSines (2, blockSize, 1000.0, rate, 0.5f);
        for (int n = 0; n < blockSize; ++n)
            ASSERT_NEAR (buffer.getSample (0, n), input.getSample (0, n) * c.expectedFactor, rounding)
                << "gain " << c.gainDb << " dry/wet " << c.dryWetPercent << " bypass " << c.bypass;
    }
}

TEST (OvelinAudioProcessor, ViewsSeeTheInputBeforeTheDsp)
{
    OvelinAudioProcessor processor;
    RecordingSink sink;
    processor.addAudioSink (&sink);
    prepare (processor);
    EXPECT_EQ (sink.sampleRate, rate);

    setPlain (processor, "gain", -60.0f);
    // A gain near -60 dB makes the processed block differ from the input, so an exact match in the
    // sink can only come from a copy taken before the DSP.
    processor.getDsp().setGain (-60.0f);

    auto buffer = makeSines (2, blockSize, 1000.0, rate, 0.5f);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (sink.blocks.load(), 1);
    ASSERT_EQ (sink.lastBlockChannels, 2);
    EXPECT_EQ (maxDifference (sink.lastBlock.getReadPointer (0), input.getReadPointer (0), blockSize), 0.0f);
    // One processed block gives one transport update alongside the one audio block.
    EXPECT_EQ (sink.transports.load(), 1);
    EXPECT_EQ (sink.ghostBlocks.load(), 0) << "no sidechain, no ghost";
    processor.removeAudioSink (&sink);
}

TEST (OvelinAudioProcessor, EmptyBlockChangesNothing)
{
    OvelinAudioProcessor processor;
    RecordingSink sink;
    processor.addAudioSink (&sink);
    prepareWithSidechain (processor);

    // Four channels as with the sidechain enabled but no samples: the sink, the timing and the
    // sidechain flag must all stay untouched.
    juce::AudioBuffer<float> empty (4, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);

    EXPECT_EQ (sink.blocks.load(), 0);
    EXPECT_EQ (processor.timeStats.blockCount.load(), 0);
    EXPECT_FALSE (processor.sidechainPresent.load());
    processor.removeAudioSink (&sink);
}

// Which signal the audio sinks, the ghost sinks and the DSP get, with and without a sidechain
// and reference mode: main input is a 1 kHz sine, the sidechain a 3 kHz one.
TEST (OvelinAudioProcessor, ReferenceModeAndSidechainRouting)
{
    struct Case
    {
        const char* name;
        bool sidechainEnabled;
        bool reference;
        bool audioSinksGetSidechain;
        int ghostBlocks;
    };
    // Audio sinks switch to the sidechain only when a sidechain is present and reference mode is
    // on; ghost sinks get one block whenever a sidechain is present, and nothing otherwise.
    const Case cases[] = {
        { "no sidechain", false, false, false, 0 },
        { "no sidechain, reference on", false, true, false, 0 },
        { "sidechain", true, false, false, 1 },
        { "sidechain, reference on", true, true, true, 1 },
    };

    for (const auto& c : cases)
    {
        OvelinAudioProcessor processor;
        RecordingSink sink;
        processor.addAudioSink (&sink);
        // One RecordingSink serves as both audio and ghost sink; it keeps the two kinds of block
        // apart in lastBlock and lastGhost.
        processor.sinks.addGhostSink (&sink);
        if (c.sidechainEnabled)
            prepareWithSidechain (processor);
        else
            prepare (processor);
        processor.referenceOverlay = c.reference;

        // Channels 0 and 1 are the main bus and 2 and 3 the sidechain, which carries a 3 kHz sine
        // at half the main amplitude so the two are told apart.
        const int channels = c.sidechainEnabled ? 4 : 2;
        juce::AudioBuffer<float> buffer (channels, blockSize);
        writeSine (buffer, 0, 1000.0, rate, 0.5f);
        writeSine (buffer, 1, 1000.0, rate, 0.5f);
        if (c.sidechainEnabled)
        {
            writeSine (buffer, 2, 3000.0, rate, 0.25f);
            writeSine (buffer, 3, 3000.0, rate, 0.25f);
        }
        const auto input = buffer;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_EQ (processor.sidechainPresent.load(), c.sidechainEnabled) << c.name;
        const int expectedSource = c.audioSinksGetSidechain ? 2 : 0;
        EXPECT_EQ (maxDifference (sink.lastBlock.getReadPointer (0), input.getReadPointer (expectedSource), blockSize), 0.0f) << c.name;
        // At the default unity gain the DSP returns its input, so the output's channel 0 shows
        // which signal the DSP was given.
        EXPECT_EQ (maxDifference (buffer.getReadPointer (0), input.getReadPointer (expectedSource), blockSize), 0.0f)
            << c.name << ": the DSP (unity gain) outputs what the views saw";
        ASSERT_EQ (sink.ghostBlocks.load(), c.ghostBlocks) << c.name;
        if (c.ghostBlocks > 0)
            EXPECT_EQ (maxDifference (sink.lastGhost.getReadPointer (0), input.getReadPointer (2), blockSize), 0.0f)
                << c.name << ": ghost views get the sidechain";

        processor.removeGhostSink (&sink);
        processor.removeAudioSink (&sink);
    }
}

TEST (OvelinAudioProcessor, TransportFromThePlayHead)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    struct Case
    {
        const char* name;
        juce::Optional<Info> position;
        double ppqAtEnd;
        bool playing;
        double loopLength;
        double bpmAfter;
    };

    // Loop points 8 to 16 give the loop length of 8 quarter notes the first case expects.
    Info full;
    full.setBpm (90.0);
    full.setPpqPosition (4.0);
    full.setIsPlaying (true);
    full.setIsLooping (true);
    full.setLoopPoints (juce::AudioPlayHead::LoopPoints { 8.0, 16.0 });

    // A tempo alone: the tempo is taken, but with no position and no loop points the ppq and loop
    // length read 0.
    Info tempoOnly;
    tempoOnly.setBpm (140.0);
    tempoOnly.setIsLooping (true); // looping without loop points

    // A position without a tempo: playing is passed on, yet the ppq reads 0 and hostBpm keeps 120.
    Info noTempo;
    noTempo.setPpqPosition (3.0);
    noTempo.setIsPlaying (true);

    const Case cases[] = {
        // 480 samples at 48 kHz and 90 bpm advance 480 × 90 / (48000 × 60) = 0.015 quarter notes.
        { "full position", full, 4.015, true, 8.0, 90.0 },
        { "tempo without position", tempoOnly, 0.0, false, 0.0, 140.0 },
        { "position without tempo", noTempo, 0.0, true, 0.0, 120.0 },
        { "no position", juce::Optional<Info>(), 0.0, false, 0.0, 120.0 },
    };

    for (const auto& c : cases)
    {
        OvelinAudioProcessor processor;
        FixedPlayHead playHead;
        playHead.position = c.position;
        processor.setPlayHead (&playHead);
        RecordingSink sink;
        processor.addAudioSink (&sink);
        prepare (processor);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_NEAR (sink.ppqAtBlockEnd, c.ppqAtEnd, 1.0e-12) << c.name;
        EXPECT_EQ (sink.playing, c.playing) << c.name;
        EXPECT_EQ (sink.loopLengthPpq, c.loopLength) << c.name;
        EXPECT_EQ (processor.hostBpm.load(), c.bpmAfter) << c.name;
        processor.removeAudioSink (&sink);
        // playHead is destroyed before processor, so the processor's pointer to it is cleared
        // first.
        processor.setPlayHead (nullptr);
    }
}

TEST (OvelinAudioProcessor, BlockTimingIsCounted)
{
    OvelinAudioProcessor processor;
    prepare (processor);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 5; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (processor.timeStats.blockCount.load(), 5);
    EXPECT_GT (processor.timeStats.maxMs.load(), 0.0);
    // The slowest block is at least the mean of the same blocks, so a maximum below the average
    // means the statistics disagree.
    EXPECT_GE (processor.timeStats.maxMs.load(), processor.timeStats.averageMs.load());
    processor.timeStats.clear();
    EXPECT_EQ (processor.timeStats.blockCount.load(), 0);
}

TEST (OvelinAudioProcessor, ChannelDisplayState)
{
    OvelinAudioProcessor processor;
    EXPECT_TRUE (processor.isPrimaryVisible());
    EXPECT_TRUE (processor.isSecondaryVisible());

    // Mode 7 reaches the DSP as given but the display state records 0 for it, while mode 2 below
    // is recorded as is.
    processor.setChannelMode (7);
    EXPECT_EQ (processor.getDsp().getChannelMode(), 7) << "the DSP gets the mode unchanged";
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 0);

    processor.setChannelMode (2);
    EXPECT_EQ ((int) processor.getDisplayState().getProperty ("channelMode"), 2);

    processor.setPrimaryVisible (false);
    processor.setSecondaryVisible (true);
    EXPECT_FALSE (processor.isPrimaryVisible());
    EXPECT_TRUE (processor.isSecondaryVisible());
}

TEST (OvelinAudioProcessor, DisableTestSignalSwitchesItOff)
{
    OvelinAudioProcessor processor;
    // Switched on through the parameter first so that disableTestSignal has something to turn off.
    setPlain (processor, "testSignalEnable", 1.0f);
    processor.disableTestSignal();
    EXPECT_EQ (plainValue (processor, "testSignalEnable"), 0.0f);
}

TEST (OvelinAudioProcessor, OneNamedProgramAndTheFactory)
{
    // createPluginFilter hands over a new processor; the unique_ptr owns and deletes it.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<OvelinAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), juce::String ("Ovelin"));
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_TRUE (processor->getProgramName (0).isNotEmpty());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
}
