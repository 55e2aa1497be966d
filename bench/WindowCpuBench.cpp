// The whole window's cost: the real editor at 1100 x 600 on a processor that a paced
// thread feeds with a test signal, the way an audio device would, under whatever X display
// is current (scripts/measure-window-cpu.sh runs it under Xvfb, where JUCE draws with its
// software renderer). Prints the CPU time of the process over the measured span as a share
// of one core, and the message thread's share alone.
// Goal: at most 12 % of one core for the spectrum view with one side panel.
//
// Usage: ovelin_window_cpu_bench [--seconds 20] [--warmup 3] [--width 1100] [--height 600]
//                                [--panel stereo|lufs|off] [--signal music|sine|silence] [--tuned on|off]
// --panel on is stereo (the default).
// The settings it needs (window size, side panel) go to a temporary HOME, never the user's.
// --tuned on (the default) measures the spectrum's FFT plan before the window opens, as the
// program's wisdom file gives it from the second run on; off leaves the one-time measuring
// (about a second of a background thread) to happen inside the measured span.
#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "ui/editor/OvelinAudioProcessorEditor.h"
#include "ui/spectrum/RealFft.h"
#include "support/TempHome.h"
#include "support/X11Atoms.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace
{
struct Options
{
    double seconds = 20.0;
    double warmup = 3.0;
    int width = 1100;
    int height = 600;
    std::string panel = "stereo";
    bool tuned = true;
    std::string signal = "music";
};

Options parse (int argc, char** argv)
{
    Options o;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];

        if (key == "--seconds") o.seconds = std::atof (value.c_str());
        else if (key == "--warmup") o.warmup = std::atof (value.c_str());
        else if (key == "--width") o.width = std::atoi (value.c_str());
        else if (key == "--height") o.height = std::atoi (value.c_str());
        else if (key == "--panel") o.panel = value == "on" ? "stereo" : value;
        else if (key == "--signal") o.signal = value;
        else if (key == "--tuned") o.tuned = value != "off";
        else std::fprintf (stderr, "unknown option %s\n", key.c_str());
    }

    return o;
}

double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

/** Feeds the processor blocks of a test signal at the pace of a 48 kHz device, as the
    device's callback would: under the processor's callback lock. */
class SignalFeeder
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    SignalFeeder (juce::AudioProcessor& p, std::string kind) : processor (p), signal (std::move (kind)) {}

    ~SignalFeeder() { stop(); }

    void start()
    {
        running = true;
        worker = std::thread ([this] { run(); });
    }

    void stop()
    {
        running = false;

        if (worker.joinable())
            worker.join();
    }

private:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        // "music": two drifting tones over pink-ish noise, so every bin moves every frame.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const double t = (double) position / rate;
            float left = 0.0f, right = 0.0f;

            if (signal == "sine")
            {
                left = right = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * t));
            }
            else if (signal == "music")
            {
                const double sweep = 220.0 * std::pow (2.0, 2.0 * (0.5 + 0.5 * std::sin (0.3 * t)));
                const float white = noise (rng);
                pink = 0.97f * pink + 0.03f * white;
                left = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * sweep * t)) + 2.0f * pink;
                right = (float) (0.2 * std::sin (juce::MathConstants<double>::twoPi * 1.5 * sweep * t)) + 0.05f * white;
            }

            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (std::max (2, processor.getTotalNumInputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> (blockSize / rate);
        auto next = std::chrono::steady_clock::now();

        while (running)
        {
            buffer.clear();
            fill (buffer);

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioProcessor& processor;
    std::string signal;
    std::thread worker;
    std::atomic<bool> running { false };
    long long position = 0;
    std::mt19937 rng { 7 };
    std::uniform_real_distribution<float> noise { -0.5f, 0.5f };
    float pink = 0.0f;
};
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    // Settings and the plan file in a temporary HOME, gone again at the end.
    ovelin::test::installTempHome();
    std::atexit (ovelin::test::removeTempHome);
    ovelin::test::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI gui;

    // The editor reads its size and side-panel layout from the settings when it is built.
    saveEditorSize (options.width, options.height);
    saveMeteringPanelLayout (300, options.panel == "stereo");
    saveLufsVisible (options.panel == "lufs");

    // The daily update check would go to the network: point it at a closed local port.
    NetworkEndpoints endpoints;
    endpoints.updateFeed = "http://127.0.0.1:9/version.json";
    endpoints.analytics = "http://127.0.0.1:9/mp/collect";
    auto processor = std::make_unique<OvelinAudioProcessor> (endpoints);
    processor->setPlayConfigDetails (2, 2, SignalFeeder::rate, SignalFeeder::blockSize);
    processor->prepareToPlay (SignalFeeder::rate, SignalFeeder::blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

    if (editor == nullptr)
    {
        std::fprintf (stderr, "no editor\n");
        return 1;
    }

    if (auto* ovelinEditor = dynamic_cast<OvelinAudioProcessorEditor*> (editor.get()); ovelinEditor != nullptr && options.tuned)
        RealFft (ovelinEditor->getSpectrumView().getFftOrder()).waitUntilTuned();

    editor->setSize (options.width, options.height);
    editor->setOpaque (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);

    SignalFeeder feeder (*processor, options.signal);
    feeder.start();

    // The message loop runs as in the program (blocking in poll between events); two
    // one-shot timers mark the start and the end of the measured span.
    double processStart = 0.0, messageStart = 0.0;
    auto wallStart = std::chrono::steady_clock::now();
    double wall = 0.0, process = 0.0, message = 0.0;

    juce::Timer::callAfterDelay ((int) (options.warmup * 1000.0), [&]
    {
        processStart = cpuSeconds (RUSAGE_SELF);
        messageStart = cpuSeconds (RUSAGE_THREAD); // this is the message thread
        wallStart = std::chrono::steady_clock::now();

        juce::Timer::callAfterDelay ((int) (options.seconds * 1000.0), [&]
        {
            wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
            process = cpuSeconds (RUSAGE_SELF) - processStart;
            message = cpuSeconds (RUSAGE_THREAD) - messageStart;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
    });

    juce::MessageManager::getInstance()->runDispatchLoop();

    feeder.stop();

    std::printf ("window %d x %d, side panel %s, signal %s, FFT plan %s, %.1f s\n", editor->getWidth(), editor->getHeight(),
                 options.panel.c_str(), options.signal.c_str(), options.tuned ? "measured first" : "measured during the run",
                 wall);
    std::printf ("process CPU: %.1f %% of one core\n", 100.0 * process / wall);
    std::printf ("message thread CPU: %.1f %% of one core\n", 100.0 * message / wall);

    editor = nullptr;
    processor = nullptr;
    return 0;
}
