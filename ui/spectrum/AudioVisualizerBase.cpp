/*
 * The shared base of the audio views moves audio from the audio thread to the message thread and
 * draws it, optionally through a CRT-style phosphor filter. pushBuffer and setSampleRate are the
 * only entry points from other threads: samples go through the FIFO and a new rate through an
 * atomic. Each 16 ms tick takes a pending rate, drains the FIFO, lets the subclass analyse the new
 * samples, steps the effect fade and picks a repaint area. paint hands the drawing to the
 * subclass's render, directly or into an offscreen image that applyPhosphorEffect rewrites pixel
 * by pixel.
 */
#include "ui/spectrum/AudioVisualizerBase.h"

#include <algorithm>
#include <cmath>

namespace
{
// From 0 to 1 at 16 ms per tick the fade takes about 320 ms.
constexpr float effectStepPerTick = 0.05f; // a full fade takes 20 ticks

// Phosphor look: scanline darkening of odd rows, vignette depth, flicker depths.
constexpr float oddScanlineLevel = 0.9f;
constexpr float vignetteDepth = 0.55f;
constexpr float randomFlickerDepth = 0.08f;
constexpr float slowPulseDepth = 0.13f;
constexpr float slowPulseRate = 0.55f; // radians per effect frame
constexpr float contrastGain = 1.45f;
constexpr float contrastBoost = 1.3f;

// Tint: green full, blue 45 %, red 30 % of the tinted luma.
constexpr float tintBlue = 0.45f;
constexpr float tintRed = 0.3f;
} // namespace

AudioVisualizerBase::AudioVisualizerBase (int fifoCapacity, int historyLength)
    : fifo (fifoCapacity, historyLength)
{
    // Ticks begin at construction, so processNewAudio and audioRepaintArea may be called as soon
    // as the timer fires.
    startTimer (timerIntervalMs);
}

AudioVisualizerBase::~AudioVisualizerBase()
{
    // The timer is stopped first so that no tick reaches the subclass hooks while the object is
    // torn down.
    stopTimer();
    effectImage = {};
}

void AudioVisualizerBase::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    fifo.push (buffer);
}

void AudioVisualizerBase::setSampleRate (double rate)
{
    if (std::isfinite (rate) && rate > 0.0)
        pendingSampleRate.store (rate);
}

void AudioVisualizerBase::setPhosphorEffectEnabled (bool on)
{
    repaintRequested = true;

    if (on)
    {
        effectTarget = 1.0f;
        // Restarting the counter restarts the slow pulse at the start of its sine cycle each time
        // the effect is switched on.
        phosphor.frameCounter = 0;
    }
    else
    {
        effectTarget = 0.0f;
    }
}

void AudioVisualizerBase::timerCallback()
{
    // exchange both reads and clears the pending rate, so each announced rate is taken over once;
    // 0 means none pending, since setSampleRate stores only positive rates.
    const double newRate = pendingSampleRate.exchange (0.0);
    const bool rateTaken = newRate > 0.0;

    if (rateTaken)
    {
        sampleRate = newRate;
        sampleRateChanged();
    }

    const int numNew = fifo.drainToHistory();
    processNewAudio (numNew);

    // The amount moves by 0.05 per tick and never passes the target, so it settles exactly on 0 or
    // 1.
    if (effectTarget > effectAmount)
        effectAmount = std::min (effectAmount + effectStepPerTick, effectTarget);
    else if (effectTarget < effectAmount)
        effectAmount = std::max (effectAmount - effectStepPerTick, effectTarget);

    // Every phosphor frame draws new flicker, so the whole view is repainted while the effect
    // shows or is fading in, not only the audio area.
    if (rateTaken || repaintRequested || effectAmount > 0.0f || effectTarget > 0.0f)
        repaint();
    else if (const auto area = audioRepaintArea (numNew); ! area.isEmpty())
        repaint (area);

    repaintRequested = false;
}

void AudioVisualizerBase::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    if (effectAmount <= 0.0f || width < 1 || height < 1)
    {
        render (g);
        return;
    }

    if (! effectImage.isValid() || effectImage.getWidth() != width || effectImage.getHeight() != height)
        effectImage = juce::Image (juce::Image::ARGB, width, height, false, juce::NativeImageType());

    // The image is cleared to transparent each frame so nothing of the previous frame shows where
    // render does not draw.
    effectImage.clear (effectImage.getBounds());

    {
        juce::Graphics imageGraphics (effectImage);
        render (imageGraphics);
    }

    applyPhosphorEffect (effectImage, std::clamp (effectAmount, 0.0f, 1.0f));

    if (! g.getClipBounds().isEmpty())
        g.drawImageTransformed (effectImage, juce::AffineTransform());
}

void AudioVisualizerBase::applyPhosphorEffect (juce::Image& image, float f)
{
    const int width = image.getWidth();
    const int height = image.getHeight();

    // The counter advances once per painted frame and drives the phase of the slow pulse.
    const int frame = ++phosphor.frameCounter;
    const float r = std::min (phosphor.random.nextFloat(), 0.9999999f);
    // At full strength the flicker factor stays between about 0.80 (0.92 x 0.87) and 1.
    const float flicker = (1.0f - f * randomFlickerDepth * r)
                        * (1.0f - f * slowPulseDepth * (0.5f * std::sin (slowPulseRate * (float) frame) + 0.5f));

    const float cx = 0.5f * (float) width;
    const float cy = 0.5f * (float) height;
    // k scales the squared distance so that a corner lies at 1; with depth 0.55 the brightness
    // falls from 1 at the centre to 0.45 in the corners.
    const float k = 1.0f / (cy * cy + cx * cx);

    // The table depends on constants only, so it is built once, on the first effect frame.
    if (! phosphor.contrastTableBuilt)
    {
        for (int i = 0; i < 256; ++i)
        {
            // The luma is stretched around mid grey and boosted: 0 maps to 0, 128 to about 167,
            // and 255 to about 331, which the channel limits below cap.
            const float m = ((float) i / 255.0f - 0.5f) * contrastGain + 0.5f;
            phosphor.contrastTable[(size_t) i] = std::clamp (m, 0.0f, 1.0f) * contrastBoost * 255.0f;
        }

        phosphor.contrastTableBuilt = true;
    }

    // The column terms are recomputed every frame because the width can change between frames.
    phosphor.columnVignette.resize ((size_t) width);

    for (int x = 0; x < width; ++x)
    {
        const float dx = (float) x - cx;
        phosphor.columnVignette[(size_t) x] = dx * dx * vignetteDepth * k;
    }

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
    {
        const float dy = (float) y - cy;
        const float rowValue = 1.0f - dy * dy * vignetteDepth * k;
        const float scan = ((y & 1) != 0 ? oddScanlineLevel : 1.0f) * flicker;

        for (int x = 0; x < width; ++x)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            const float red = pixel->getRed();
            const float green = pixel->getGreen();
            const float blue = pixel->getBlue();
            // Rec. 601 luma weights; the min keeps the index inside the 256-entry table.
            const int luma = std::min (255, (int) (red * 0.299f + green * 0.587f + blue * 0.114f));
            const float target = (rowValue - phosphor.columnVignette[(size_t) x])
                               * (scan * phosphor.contrastTable[(size_t) luma]);

            // The image holds premultiplied colours: a channel never exceeds the alpha,
            // so opaque pixels get the full 0..255 range and transparent ones stay valid.
            const float alpha = pixel->getAlpha();
            float newBlue, newGreen, newRed;

            // At full strength each channel is replaced by the tinted target; below it each
            // channel is blended linearly from its own value toward the target by f.
            if (f >= 1.0f)
            {
                newBlue = std::min (target * tintBlue, 255.0f);
                newGreen = std::min (target, 255.0f);
                newRed = std::min (target * tintRed, 255.0f);
            }
            else
            {
                newBlue = blue + (tintBlue * target - blue) * f;
                newGreen = green + (target - green) * f;
                newRed = red + (tintRed * target - red) * f;
            }

            auto toChannel = [alpha] (float v) { return (juce::uint8) std::clamp (v, 0.0f, alpha); };
            pixel->setARGB (pixel->getAlpha(), toChannel (newRed), toChannel (newGreen), toChannel (newBlue));
        }
    }
}

float AudioVisualizerBase::getDisplayScale() const
{
    // A component that lies on no display gets scale 1.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return (float) display->scale;

    return 1.0f;
}

juce::Image AudioVisualizerBase::createScaledImage (int width, int height, float scale)
{
    // Each side is rounded and kept at least 1 px: 300 x 1.5 gives 450, and a width of 0 gives 1.
    const int w = std::max (1, juce::roundToInt ((float) width * scale));
    const int h = std::max (1, juce::roundToInt ((float) height * scale));
    return juce::Image (juce::Image::ARGB, w, h, true, juce::NativeImageType());
}

void AudioVisualizerBase::drawImageScaled (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height)
{
    // The whole source image is scaled into the rectangle, so a back buffer rendered at display
    // scale fills a rectangle of logical size.
    if (image.isValid())
        g.drawImage (image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
}

bool AudioVisualizerBase::updateRenderScale (float& storedScale) const
{
    const float scale = juce::Component::getApproximateScaleFactorForComponent (this) * getDisplayScale();

    // The 0.01 tolerance ignores small float drift: 1.0 to 1.005 keeps the buffers, 1.0 to 1.25
    // rebuilds them.
    if (std::abs (scale - storedScale) > 0.01f)
    {
        storedScale = scale;
        return true;
    }

    return false;
}
