#pragma once

#include <juce_graphics/juce_graphics.h>

// The spectrum view's settings as the preference tabs and the settings store see
// them. They live beside the engine so that the store can load and save them
// without knowing the view; the spectrum view implements all of them.
// Every operation runs on the message thread. Setters apply their own limits.

/** The level and frequency range of the spectrum plot. */
class IRangeSettings
{
public:
    virtual ~IRangeSettings() = default;

    /** Level range in dB; the maximum is kept at least 1 dB above the minimum. */
    virtual void setDbRange (float minDb, float maxDb) = 0;
    /** Frequency range in Hz; the minimum is at least 1 Hz, the maximum above it. */
    virtual void setFrequencyRange (float minHz, float maxHz) = 0;
    virtual float getMinDb() const = 0;
    virtual float getMaxDb() const = 0;
    /** The lowest frequency drawn (may lie above the asked minimum at small FFT sizes). */
    virtual float getMinFrequency() const = 0;
    virtual float getMaxFrequency() const = 0;
};

/** The spectrum view's display settings. */
class ISpectrumDisplaySettings : public IRangeSettings
{
public:
    /** 0 no fill, 1 gradient, 2 solid. */
    virtual void setFillMode (int mode) = 0;
    virtual int getFillMode() const = 0;
    virtual void setHighDpi (bool enabled) = 0;
    virtual bool isHighDpi() const = 0;
    virtual void setShowTooltip (bool show) = 0;
    virtual bool isShowTooltip() const = 0;
    virtual void setInterpolation (bool enabled) = 0;
    virtual bool isInterpolation() const = 0;
    virtual void setCurveSimplify (bool enabled) = 0;
    virtual bool isCurveSimplify() const = 0;
    /** 0..2, clamped. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
    /** 0 logarithmic, 1 linear. */
    virtual void setFrequencyScale (int scale) = 0;
    virtual int getFrequencyScale() const = 0;
    virtual void setSplitView (bool split) = 0;
    virtual bool isSplitView() const = 0;
};

/** The colours of the live and reference traces. */
class IColorSettings
{
public:
    virtual ~IColorSettings() = default;

    virtual void setPrimaryColour (juce::Colour colour) = 0;
    virtual void setSecondaryColour (juce::Colour colour) = 0;
    virtual void setReferencePrimaryColour (juce::Colour colour) = 0;
    virtual void setReferenceSecondaryColour (juce::Colour colour) = 0;
    virtual juce::Colour getPrimaryColour() const = 0;
    virtual juce::Colour getSecondaryColour() const = 0;
    virtual juce::Colour getReferencePrimaryColour() const = 0;
    virtual juce::Colour getReferenceSecondaryColour() const = 0;
};

/** The spectrum analysis settings. */
class IFftSettings
{
public:
    virtual ~IFftSettings() = default;

    /** 8..14 (256 to 16384 points); resets the analysis. */
    virtual void setFftOrder (int order) = 0;
    virtual int getFftOrder() const = 0;
    /** 2..16. */
    virtual void setOverlapFactor (int overlap) = 0;
    virtual int getOverlapFactor() const = 0;
    /** 0 none, 1 to 3 fractional-octave averages. */
    virtual void setSmoothingMode (int mode) = 0;
    virtual int getSmoothingMode() const = 0;
    /** 0..1. */
    virtual void setCurveDecay (float decay) = 0;
    virtual float getCurveDecay() const = 0;
    /** Display tilt in dB per octave, -9..+9. */
    virtual void setSlopeDb (float slopeDb) = 0;
    virtual float getSlopeDb() const = 0;
};

/** The spectrum view's reference lines (at most six in use). An index is valid when
    0 <= index < getReferenceLineCount(); setters ignore other indices and getters then
    return 0, false, 0, ff808080 and an empty label. */
class IReferenceLineSettings
{
public:
    virtual ~IReferenceLineSettings() = default;

    virtual int getReferenceLineCount() const = 0;
    /** Clamped to 0..6; lines leaving or entering use get fresh defaults. */
    virtual void setReferenceLineCount (int count) = 0;
    /** The new line's index, or -1 when six lines are in use. */
    virtual int addReferenceLine() = 0;
    virtual void removeReferenceLine (int index) = 0;
    /** dB per octave, clamped to -12..+12. */
    virtual void setReferenceLineSlope (int index, float slope) = 0;
    virtual float getReferenceLineSlope (int index) const = 0;
    virtual void setReferenceLineEnabled (int index, bool enabled) = 0;
    virtual bool isReferenceLineEnabled (int index) const = 0;
    /** Level at 1 kHz in dB. */
    virtual void setReferenceLineAnchorDb (int index, float anchorDb) = 0;
    virtual float getReferenceLineAnchorDb (int index) const = 0;
    virtual void setReferenceLineColour (int index, juce::Colour colour) = 0;
    virtual juce::Colour getReferenceLineColour (int index) const = 0;
    virtual void setReferenceLineLabel (int index, const juce::String& label) = 0;
    virtual juce::String getReferenceLineLabel (int index) const = 0;
};
