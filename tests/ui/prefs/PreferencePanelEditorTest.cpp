// The preferences panel inside the real editor: what Cancel leaves in the settings file after
// the analyser shortcuts or Reset, what Save stores, what Cancel tells the host, and the
// brightness reaching the waterfall.
#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "platform/SafeFile.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/prefs/PreferencePanel.h"
#include "ui/views/WaterfallView.h"

#include <cmath>
#include <algorithm>
#include <map>

using namespace editortest;

namespace
{
std::string settingsBytes()
{
    return SafeFile::readRegularFile (Folders::getSettingsFile(), 1 << 20).bytes;
}

std::optional<juce::String> storedText (juce::StringRef key)
{
    return openSettings().findText (key);
}

std::optional<double> storedDouble (juce::StringRef key)
{
    return openSettings().findDouble (key);
}

class PanelInEditor : public EditorFixture
{
public:
    PreferencePanel& openPanel()
    {
        editor->togglePreferences();
        return *editor->getPreferencePanel();
    }

    /** Clicks through JUCE's click path and returns once the posted click has arrived. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        ASSERT_TRUE (runPosted()) << "the click never arrived";
    }

    void closePanel (PillButton PreferencePanel::*action)
    {
        click (editor->getPreferencePanel()->*action);
        ASSERT_TRUE (pumpUntil ([this] { return editor->getPreferencePanel() == nullptr; }));
    }

    /** Runs the message loop until the editor's timer has ticked from now on. The tick renews
        the preset label, so a label no tick would write tells when it came. */
    void waitForTick()
    {
        const juce::String untouched ("(no tick yet)");
        auto& pill = editor->getHeaderBar()->presetPill;
        pill.setButtonText (untouched);
        ASSERT_TRUE (pumpUntil ([&] { return pill.getButtonText() != untouched; }));
    }

    /** A key press as it reaches the editor from its window. */
    bool press (int code) { return editor->keyPressed (juce::KeyPress (code), editor.get()); }

    /** A fresh processor and editor on a settings file of exactly these bytes. */
    void restart (const std::string& bytes)
    {
        close();
        processor.reset();
        ASSERT_TRUE (SafeFile::writeAtomically (Folders::getSettingsFile(), bytes));
        processor = std::make_unique<OvelinAudioProcessor>();
        open();
    }
};

/** One value in each tab, changed as the user changes it. */
struct TabEdit
{
    int tab;
    std::function<void (PanelInEditor&, PreferencePanel&)> change;
    /** Keys the change writes at once, which Cancel keeps by design. */
    std::vector<juce::String> keptByCancel;
    /** The stored value after Save: the changed one, or the default when Reset came between. */
    std::function<void (bool afterReset)> checkSaved;
};

constexpr int freezeRow = 4;
constexpr juce::uint32 orange = 0xffff8000;
} // namespace

TEST_F (PanelInEditor, CancelLeavesTheFileAsOpenedExceptTheShortcutsKeyAndSaveStoresTheEdits)
{
    using namespace SettingsKeys;

    // A file in which every key the panel writes is present and not at its default.
    open();
    {
        auto& panel = openPanel();
        click (panel.resetButton);
        panel.spectrumTab.minDbSlider.setValue (-80.0, juce::sendNotificationSync);
        panel.lookTab.uiScaleBox.setSelectedId (4, juce::sendNotificationSync);
        panel.metersTab.targetSlider.setValue (-18.0, juce::sendNotificationSync);
        panel.refLinesTab.rows[0].slopeSlider.setValue (-1.0, juce::sendNotificationSync);
        panel.tracesTab.swatches[0].onChange (juce::Colour (0xff2080f0));
        closePanel (&PreferencePanel::saveButton);
    }
    const auto baseline = settingsBytes();
    ASSERT_TRUE (storedText (minDb).has_value() && storedText (uiScale).has_value() && storedText (keyRemapKey (17)).has_value());

    const auto themedMid = themedColourKey (midColour, UiTheme::Balanced);
    const TabEdit edits[] = {
        { 0, [] (auto&, PreferencePanel& p) { p.spectrumTab.minDbSlider.setValue (-70.0, juce::sendNotificationSync); }, {},
          [] (bool reset) { EXPECT_EQ (storedDouble (minDb), reset ? -90.0 : -70.0); } },
        { 1, [] (auto&, PreferencePanel& p) { p.tracesTab.swatches[0].onChange (juce::Colour (orange)); }, {},
          [&] (bool reset)
          {
              if (reset)
              {
                  EXPECT_FALSE (storedText (themedMid).has_value()) << "the theme's own colour is not stored";
              }
              else
              {
                  EXPECT_EQ (storedText (themedMid), juce::String ((int) orange));
              }
          } },
        { 2, [] (auto&, PreferencePanel& p) { p.refLinesTab.rows[0].slopeSlider.setValue (5.0, juce::sendNotificationSync); }, {},
          [] (bool reset) { EXPECT_EQ (storedDouble (refLineKey (0, "Slope")), reset ? 0.0 : 5.0); } },
        { 3, [] (auto&, PreferencePanel& p) { p.lookTab.fillBox.setSelectedId (3, juce::sendNotificationSync); }, {},
          [] (bool reset) { EXPECT_EQ (storedDouble (fillMode), reset ? 0.0 : 2.0); } },
        { 4, [] (auto&, PreferencePanel& p) { p.metersTab.targetSlider.setValue (-16.0, juce::sendNotificationSync); }, {},
          [] (bool reset) { EXPECT_EQ (storedDouble (lufsTarget), reset ? -23.0 : -16.0); } },
        { 5, [] (auto&, PreferencePanel& p) { p.systemTab.highDpiBox.setSelectedId (SystemTab::offItem, juce::sendNotificationSync); },
          { highDpiSpectrum },
          [] (bool reset) { EXPECT_EQ (storedText (highDpiSpectrum), reset ? "1" : "0"); } },
        { 6, [] (PanelInEditor& t, PreferencePanel& p)
          {
              click (p.keysTab.rows[freezeRow].keyButton);
              t.press ('G');
          },
          {}, [] (bool reset) { EXPECT_EQ (storedText (keyRemapKey (freezeRow)), juce::String (reset ? 'Z' : 'G')); } },
    };

    struct Action
    {
        const char* name;
        int key;               // 0: the Reset button
        const char* storedKey; // what the shortcut stores
        std::function<double (const SpectrumAnalyzer&)> live;
    };
    const Action actions[] = {
        { "S", 'S', slopeDb, [] (const SpectrumAnalyzer& v) { return (double) v.getSlopeDb(); } },
        { "D", 'D', curveDecay, [] (const SpectrumAnalyzer& v) { return (double) v.getCurveDecay(); } },
        { "O", 'O', overlapFactor, [] (const SpectrumAnalyzer& v) { return (double) v.getOverlapFactor(); } },
        { "F", 'F', fftOrder, [] (const SpectrumAnalyzer& v) { return (double) v.getFftOrder(); } },
        { "Reset", 0, nullptr, {} },
    };

    for (const auto& edit : edits)
    {
        for (const auto& action : actions)
        {
            SCOPED_TRACE (juce::String ("tab ") + juce::String (edit.tab) + ", then " + action.name);
            restart (baseline);
            auto& view = editor->getSpectrumView();
            const auto before = settingsBytes();

            // What the window shows, beside the analysis values that only a shortcut changes.
            const auto window = [&]
            {
                return juce::String (view.getMinDb()) + " " + juce::String::toHexString ((int) view.getPrimaryColour().getARGB())
                     + " " + juce::String (view.getReferenceLineSlope (0)) + " " + juce::String (view.getFillMode())
                     + " " + juce::String (view.getBrightness()) + " " + juce::String (ThemeColours::theme) + " "
                     + juce::String (editor->getUIController().keyCodes[freezeRow]);
            };
            const auto windowBefore = window();

            // Cancel.
            std::map<juce::String, std::optional<juce::String>> excepted;
            for (const auto& key : edit.keptByCancel)
                excepted[key] = storedText (key);
            if (action.key != 0)
                excepted[action.storedKey] = storedText (action.storedKey);

            // Open, change the tab's value, press the shortcut or Reset, close.
            const auto editAndClose = [&] (PillButton PreferencePanel::*closeButton)
            {
                auto& panel = openPanel();
                panel.showTab (edit.tab);
                edit.change (*this, panel);
                if (action.key != 0)
                    EXPECT_TRUE (press (action.key));
                else
                    click (panel.resetButton);
                closePanel (closeButton);
            };

            editAndClose (&PreferencePanel::cancelButton);

            if (action.key != 0)
            {
                EXPECT_NE (storedText (action.storedKey), excepted[action.storedKey]) << "the shortcut stores its value";
            }
            else
            {
                EXPECT_EQ (window(), windowBefore) << "Cancel takes the Reset back in the window too";
            }

            // Putting the excepted keys' texts back must give the very bytes of before.
            for (const auto& [key, text] : excepted)
            {
                if (text.has_value())
                    saveSettingText (key, *text);
                else
                    openSettings().remove (key);
            }
            EXPECT_TRUE (settingsBytes() == before) << "the file differs in more than the expected keys";

            editAndClose (&PreferencePanel::saveButton);

            edit.checkSaved (action.key == 0);
            if (action.key != 0)
            {
                EXPECT_EQ (storedDouble (action.storedKey), action.live (view));
            }
        }
    }
}

TEST_F (PanelInEditor, CancelWithoutAChangeLeavesThePresetUnmodifiedAndTellsTheHostNothing)
{
    struct HostSide : juce::AudioProcessorListener
    {
        int parameterChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;

    open();
    waitForTick();
    processor->addListener (&host);

    openPanel();
    closePanel (&PreferencePanel::cancelButton);
    waitForTick();

    EXPECT_EQ (host.parameterChanges, 0);
    EXPECT_FALSE (editor->getPresetManager().isModified());
    EXPECT_EQ (editor->getHeaderBar()->presetPill.getButtonText(), "Init");
    processor->removeListener (&host);
}

// A fresh file lacks most keys Reset writes (the stacking order among them), and Reset moves
// the transient length off its value: Cancel takes both back.
TEST_F (PanelInEditor, ResetThenCancelLeavesTheFileByteForByteAndThePresetUnmodified)
{
    open();
    waitForTick();
    ASSERT_FALSE (storedText (SettingsKeys::curveDrawOrder).has_value());
    const auto before = settingsBytes();
    const auto transientLength = processor->parameters.getRawParameterValue (ParameterIds::transientLength)->load();

    auto& panel = openPanel();
    click (panel.resetButton);
    ASSERT_NE (settingsBytes(), before) << "Reset stores at once";
    ASSERT_NE (processor->parameters.getRawParameterValue (ParameterIds::transientLength)->load(), transientLength);
    closePanel (&PreferencePanel::cancelButton);
    waitForTick();

    EXPECT_TRUE (settingsBytes() == before);
    EXPECT_FALSE (storedText (SettingsKeys::curveDrawOrder).has_value());
    EXPECT_FALSE (editor->getPresetManager().isModified());
    EXPECT_EQ (editor->getHeaderBar()->presetPill.getButtonText(), "Init");
}

TEST_F (PanelInEditor, BrightnessReachesTheShownWaterfallAtOnceAndCancelTreatsAllThreeViewsAlike)
{
    constexpr double rate = 48000.0, tone = 1234.5; // between grid lines, which lie over the picture
    constexpr int block = 768;
    open();
    editor->setViewMode (2);
    auto& waterfall = editor->getWaterfallView();
    waterfall.stopTimer(); // driven tick by tick below
    waterfall.setSampleRate (rate);
    waterfall.timerCallback();

    long long position = 0;
    const auto feed = [&] (int ticks)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int t = 0; t < ticks; ++t)
        {
            for (int i = 0; i < block; ++i, ++position)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * tone * (double) position / rate));
            waterfall.pushBuffer (buffer);
            waterfall.timerCallback();
        }
    };
    // The newest row of the picture, as drawn.
    const auto newestRow = [&]
    {
        juce::Image image (juce::Image::ARGB, waterfall.getWidth(), waterfall.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        waterfall.paintEntireComponent (g, true);
        const auto plot = waterfall.getPlotArea();
        std::vector<juce::Colour> row;
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            row.push_back (image.getPixelAt (x, plot.getY()));
        return row;
    };
    const auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };

    feed (40);
    auto row = newestRow();
    const auto toneColumn = std::max_element (row.begin(), row.end(), [&] (auto a, auto b) { return sum (a) < sum (b); }) - row.begin();
    const auto floor = juce::Colour (waterfall.getColourTable()[0].getNativeARGB()).withAlpha ((juce::uint8) 255);
    ASSERT_NE (row[(size_t) toneColumn], floor) << "the tone stands out of the floor";

    auto& panel = openPanel();
    panel.showTab (3);
    panel.lookTab.brightnessSlider.setValue (0.0, juce::sendNotificationSync);
    feed (2);
    EXPECT_EQ (newestRow()[(size_t) toneColumn], floor) << "at brightness 0 the tone draws as the floor";

    // Cancel keeps the brightness in every view; after a Reset it puts it back in every view.
    closePanel (&PreferencePanel::cancelButton);
    const auto brightnesses = [&]
    {
        return std::vector<float> { editor->getSpectrumView().getBrightness(), editor->getScopeView().getBrightness(),
                                    waterfall.getBrightness() };
    };
    EXPECT_EQ (brightnesses(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));

    auto& again = openPanel();
    click (again.resetButton);
    EXPECT_EQ (brightnesses(), (std::vector<float> { 1.0f, 1.0f, 1.0f }));
    closePanel (&PreferencePanel::cancelButton);
    EXPECT_EQ (brightnesses(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));
}
