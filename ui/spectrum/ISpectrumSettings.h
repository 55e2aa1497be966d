#pragma once

#include <juce_graphics/juce_graphics.h>

// The spectrum analyser's settings, as the preference tabs, the settings store
// and the hint-bar pills see them. Out-of-range values are clamped or mapped by
// the implementation, never rejected.
//
// Threads: every operation of every interface here runs on the message thread.

/** Level and frequency range of the plot. */
class IRangeSettings
{
public:
    virtual ~IRangeSettings() = default;

    /** Sets the level range in dB; the maximum is kept at least 1 dB above the minimum. */
    virtual void setDbRange (float minDb, float maxDb) = 0;
    /** Sets the frequency range in Hz; the minimum is at least 1 Hz, the maximum at least 1 Hz above it. */
    virtual void setFrequencyRange (float minHz, float maxHz) = 0;
    /** Lowest level shown, in dB. */
    virtual float getMinDb() const = 0;
    /** Highest level shown, in dB. */
    virtual float getMaxDb() const = 0;
    /** Lowest frequency asked for, in Hz (what is saved); the plot itself may start higher, at one bin width,
        when the FFT is too short for it, without losing this setting. */
    virtual float getMinFrequency() const = 0;
    /** Highest frequency drawn, in Hz. */
    virtual float getMaxFrequency() const = 0;
};

/** How the curves are drawn. */
class ISpectrumDisplaySettings : public IRangeSettings
{
public:
    ~ISpectrumDisplaySettings() override = default;

    /** 0 no fill, 1 gradient, 2 solid. */
    virtual void setFillMode (int mode) = 0;
    virtual int getFillMode() const = 0;
    /** Renders the curve layer at the display's full resolution. */
    virtual void setHighDpi (bool on) = 0;
    virtual bool isHighDpi() const = 0;
    /** Shows the cursor readout's box and dots. */
    virtual void setShowTooltip (bool on) = 0;
    virtual bool isShowTooltip() const = 0;
    /** Blends successive displayed curves. */
    virtual void setInterpolation (bool on) = 0;
    virtual bool isInterpolation() const = 0;
    /** Simplifies the curve paths. */
    virtual void setCurveSimplify (bool on) = 0;
    virtual bool isCurveSimplify() const = 0;
    /** Trace brightness, clamped to 0..2. */
    virtual void setBrightness (float brightness) = 0;
    virtual float getBrightness() const = 0;
    /** 0 logarithmic, 1 linear frequency axis. */
    virtual void setFrequencyScale (int scale) = 0;
    virtual int getFrequencyScale() const = 0;
    /** Primary and secondary curves in separate halves of the plot. */
    virtual void setSplitView (bool on) = 0;
    virtual bool isSplitView() const = 0;
};

/** The four trace colours: live pair and reference-mode pair. */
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

/** Analysis settings. */
class IFftSettings
{
public:
    virtual ~IFftSettings() = default;

    /** FFT size as a power of two; callers pass 8..14 (256 to 16384 points). Resets the analysis. */
    virtual void setFftOrder (int order) = 0;
    virtual int getFftOrder() const = 0;
    /** Overlap factor, limited to 2..16. */
    virtual void setOverlapFactor (int overlap) = 0;
    virtual int getOverlapFactor() const = 0;
    /** Smoothing mode 0..3. */
    virtual void setSmoothingMode (int mode) = 0;
    virtual int getSmoothingMode() const = 0;
    /** Curve ballistics, clamped to 0..1 (1: the curves never fall). */
    virtual void setCurveDecay (float decay) = 0;
    virtual float getCurveDecay() const = 0;
    /** Display tilt in dB per octave, clamped to -9..+9. */
    virtual void setSlopeDb (float slopeDb) = 0;
    virtual float getSlopeDb() const = 0;
};

/** Up to six straight reference lines (slope through a level at 1 kHz). An index is
    valid when 0 <= index < the count; setters ignore an invalid index and getters
    then return their stated default. */
class IReferenceLineSettings
{
public:
    virtual ~IReferenceLineSettings() = default;

    /** Number of lines in use, 0..6. */
    virtual int getReferenceLineCount() const = 0;
    /** Sets the number of lines in use, clamped to 0..6; lines leaving use are reset. */
    virtual void setReferenceLineCount (int count) = 0;
    /** Adds a new line; returns its index, or -1 when six are in use. */
    virtual int addReferenceLine() = 0;
    /** Removes a line; the following lines move down one slot. */
    virtual void removeReferenceLine (int index) = 0;
    /** Slope in dB per octave, clamped to -12..+12. */
    virtual void setReferenceLineSlope (int index, float slope) = 0;
    /** 0 for an invalid index. */
    virtual float getReferenceLineSlope (int index) const = 0;
    virtual void setReferenceLineEnabled (int index, bool enabled) = 0;
    /** false for an invalid index. */
    virtual bool isReferenceLineEnabled (int index) const = 0;
    /** Level at 1 kHz in dB, stored as given. */
    virtual void setReferenceLineAnchorDb (int index, float anchorDb) = 0;
    /** 0 for an invalid index. */
    virtual float getReferenceLineAnchorDb (int index) const = 0;
    virtual void setReferenceLineColour (int index, juce::Colour colour) = 0;
    /** ff808080 for an invalid index. */
    virtual juce::Colour getReferenceLineColour (int index) const = 0;
    virtual void setReferenceLineLabel (int index, const juce::String& label) = 0;
    /** Empty for an invalid index. */
    virtual juce::String getReferenceLineLabel (int index) const = 0;
};
