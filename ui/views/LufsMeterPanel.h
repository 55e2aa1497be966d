#pragma once

#include "engine/ILufsSource.h"
#include "engine/SinkRegistry.h"
#include "ui/look/HintManager.h"
#include "ui/look/PillButton.h"
#include "ui/look/ReadoutText.h"
#include "ui/spectrum/AudioVisualizerBase.h"
#include "ui/views/CachedLayer.h"

#include <array>
#include <functional>

/** True when a and b differ by no more than a few float steps of the larger magnitude.
    JUCE 7's approximatelyEqual scales its tolerance by max (a, b) without taking the
    magnitude, so for two negative loudness values it only accepts an exact match. */
bool loudnessValuesMatch (float a, float b) noexcept;

/** The loudness side panel: a vertical short-term meter with its scale, the integrated
    loudness as a marker beside it, six readout boxes and three maximum rows, read in LUFS or
    in LU relative to a target, and a reset button.

    It measures nothing itself: the processor's ILufsSource measures on the audio thread and
    publishes each readout as an atomic; the panel polls nine of them on every tick of the
    base's 16 ms timer and repaints the parts whose drawing changed: the meter column, a box or
    a maximum row. It is registered as an audio sink like every view, so its sample FIFO is
    filled and drained, but it does not use the samples.

    What does not move with the readouts (background, labels, scale, box and row bodies) is
    drawn once into a layer at the target's pixel scale and kept until the size, the scale,
    the theme, the mode, the target, the scale range or the selected row change; a paint
    copies the layer and draws only the values and markers over it.

    Threads: pushBuffer on the audio thread (the base's FIFO only); setSampleRate on the
    thread that prepares the processor; everything else on the message thread. The panel
    never locks: it only loads the source's atomics and raises its reset flag. */
class LufsMeterPanel : public AudioVisualizerBase,
                       public IAudioDataSink
{
public:
    static constexpr int fifoCapacity = 8192;
    static constexpr int historyLength = 1024;
    static constexpr float noValue = -100.0f;         // the engine's "no value"
    static constexpr float noValueThreshold = (float) ReadoutText::noValueThreshold; // these show "--"
    static constexpr float defaultTarget = -23.0f;
    static constexpr float defaultScaleMin = -15.0f;
    static constexpr float defaultScaleMax = 2.0f;
    static constexpr int pillRadioGroup = 43;

    /** One readout as the panel draws it: label, value text, unit and the value's colour. */
    struct Readout
    {
        juce::String label, value, unit;
        juce::Colour colour;
    };

    /** The reset button: a circular-arrow icon; a click asks the source to reset. */
    class ResetButton : public juce::Button
    {
    public:
        ResetButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        juce::Path icon;
    };

    /** Message thread. The source is borrowed and must outlive the panel; null shows no values. */
    explicit LufsMeterPanel (ILufsSource* source);
    ~LufsMeterPanel() override;

    // IAudioDataSink (pushBuffer: audio thread; the samples are drained but not used).
    void pushBuffer (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double rate) override;
    void setTransport (double, bool, double) override {}

    /** Target loudness in LUFS: not finite gives -23, else clamped to -40..0. Repaints in
        relative mode; calls no callback. */
    void setTarget (float newTarget);
    float getTarget() const noexcept { return target; }

    /** Meter scale in LUFS: min not finite gives -15, else clamped to -60..6; max not finite
        gives 2, else at least min + 6 and at most 12. Repaints when it changed. */
    void setScaleRange (float newMin, float newMax);
    float getScaleMin() const noexcept { return scaleMin; }
    float getScaleMax() const noexcept { return scaleMax; }

    /** Absolute (LUFS) or relative (LU against the target) readouts; sets the pills without
        notification and calls no callback. */
    void setRelativeMode (bool on);
    bool isRelativeMode() const noexcept { return relativeMode; }

    /** The hint service for hover hints; null (the default) shows none. */
    void setHintManager (HintManager* manager);

    /** What the reset button does: asks the source to clear integrated loudness, range, maxima
        and average dynamics; the cleared values show from the first tick after the audio
        thread took the request. */
    void requestReset();

    /** The panel reads the theme colours at every paint; this only repaints at once. */
    void applyThemeColours() { repaint(); }

    /** Message thread. Drains the unused samples before the base's tick, so that the base,
        which repaints the whole component after a tick that drained samples, leaves the
        repainting to the poll. */
    void timerCallback() override;

    /** On (the default): the static parts come from the cached layer. Off: every part is drawn
        directly on each paint; the picture is the same (the tests compare the two). */
    void setLayerCaching (bool on);

    /** Called with the new mode after a pill click changed it. */
    std::function<void (bool relative)> onRelativeModeChanged;
    /** Called with the new target after a caption drag changed it. */
    std::function<void (float target)> onTargetChanged;

    // What the panel shows (message thread; also what the tests read).

    /** Box 0..5: SHORT TERM, INTEGRATED, LOUDNESS RANGE, DYNAMICS, AVG DYNAMICS, CREST. */
    Readout getBoxReadout (int box) const;
    /** Row 0..2: MOMENTARY MAX, SHORT TERM MAX, PEAK MAX. */
    Readout getMaxRowReadout (int row) const;

    /** Loudness text: "--" without a value; in relative mode the signed LU difference to the target. */
    juce::String formatValue (float lufs) const;
    /** A difference in LU with one decimal and a sign: "+0.0", "-2.5"; "--" when not finite. */
    static juce::String formatSignedLu (float difference);
    /** One decimal without an added sign; "--" without a value. */
    static juce::String formatPlain (float value);

    static juce::Colour loudnessColour (float lufs);
    static juce::Colour peakColour (float db);
    static juce::Colour luValueColour (float lu);

    /** The tick spacing in LU for the current bar height and scale. */
    int chooseTickStep() const;
    /** The longest target caption that fits the width in bold monospace 10, or empty. */
    juce::String fitTargetCaption (int width) const;
    /** In relative mode, when the caption fits its bounds. */
    bool isCaptionShown() const;

    int getSelectedMaxRow() const noexcept { return selectedMaxRow; }
    juce::Rectangle<int> getMeterArea() const noexcept { return meterArea; }
    juce::Rectangle<int> getBarBounds() const noexcept;
    juce::Rectangle<int> getCaptionBounds() const noexcept { return captionBounds; }
    juce::Rectangle<int> getBoxArea (int box) const noexcept { return boxAreas[(size_t) box]; }
    juce::Rectangle<int> getMaxRowArea (int row) const noexcept { return maxRowAreas[(size_t) row]; }
    int getSeparatorY() const noexcept { return separatorY; }
    /** The y at which a loudness value sits on the bar (clamped to the scale). */
    float valueToY (float lufs) const noexcept;

    ResetButton& getResetButton() noexcept { return resetButton; }
    PillButton& getLufsPill() noexcept { return lufsPill; }
    PillButton& getLuPill() noexcept { return luPill; }

    // juce::MouseListener / juce::Component
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    void render (juce::Graphics& g) override;
    /** Polls the nine readouts on every tick, with or without new samples. */
    void processNewAudio (int numNewSamples) override;

private:
    void updateHover (juce::Point<int> position);
    void pushDragHint();
    void updateTooltip();
    void relativePillClicked (bool relative);

    /** What one poll may change on screen: the meter's values and each box's and row's text. */
    struct ShownValues
    {
        float shortTerm, integrated, selectedMaximum;
        std::array<Readout, 6> boxes;
        std::array<Readout, 3> rows;
    };
    ShownValues shownValues() const;
    void repaintChangedParts (const ShownValues& before);
    juce::Rectangle<int> getMeterColumn() const noexcept;

    // Rendering (LufsMeterPanelRendering.cpp)
    /** The inputs of the static layer; the layer is redrawn when any of them changes. */
    struct StaticLayerKey
    {
        std::array<juce::uint32, 7> colours {};
        bool relative = false;
        float target = 0.0f, scaleMin = 0.0f, scaleMax = 0.0f;
        int selectedRow = -1;
        juce::uint32 selectedRowColour = 0;

        bool operator== (const StaticLayerKey& other) const noexcept;
    };
    StaticLayerKey currentStaticLayerKey() const;
    void drawStaticLayer (juce::Graphics& g) const;
    void drawValues (juce::Graphics& g) const;
    void drawTargetLabel (juce::Graphics& g) const;
    void drawTargetMarker (juce::Graphics& g, juce::Rectangle<int> bar) const;
    void drawSelectedMaximum (juce::Graphics& g, juce::Rectangle<int> bar) const;
    void drawScaleTicks (juce::Graphics& g, juce::Rectangle<int> bar) const;
    void drawBoxBodies (juce::Graphics& g) const;
    void drawBoxValues (juce::Graphics& g) const;
    void drawMaxRowBodies (juce::Graphics& g) const;
    void drawMaxRowValues (juce::Graphics& g) const;

    bool dragging = false;
    float dragStartTarget = defaultTarget;
    bool captionHovered = false;
    int selectedMaxRow = -1;
    ILufsSource* source;
    float scaleMin = defaultScaleMin;
    float scaleMax = defaultScaleMax;
    float target = defaultTarget;
    bool relativeMode = false;
    ResetButton resetButton;
    PillButton lufsPill;
    PillButton luPill;
    juce::Rectangle<int> meterArea, readoutArea, maxArea;
    juce::Rectangle<int> resetBounds, lufsPillBounds, luPillBounds;
    juce::Rectangle<int> captionBounds;
    int separatorY = 0;
    std::array<juce::Rectangle<int>, 6> boxAreas;
    std::array<juce::Rectangle<int>, 3> maxRowAreas;
    float shortTerm = noValue, integrated = noValue, loudnessRange = noValue;
    float dynamics = 0.0f, crest = 0.0f, averageDynamics = 0.0f;
    float maxMomentary = noValue, maxShortTerm = noValue, maxPeak = noValue;
    HintManager* hints = nullptr;
    HintManager::Handle hintHandle;
    bool layerCaching = true;
    CachedLayer<StaticLayerKey> staticLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};
