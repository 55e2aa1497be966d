// StereoMeteringPanel: construction, layout, the goniometer picture's life and the hover hint.
// The analysis is in StereoMeteringPanelAnalysis.cpp, the painting in StereoMeteringPanelRendering.cpp.
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/ThemeColours.h"

namespace
{
constexpr int minGoniometerSection = 60;
constexpr int belowGoniometer = 158; // correlation section plus a minimal octave section
constexpr int squareMargin = 20;     // the square sits below the title row, this much narrower than the section
constexpr int hoverPriority = 20;
} // namespace

StereoMeteringPanel::StereoMeteringPanel()
    : AudioVisualizerBase (fifoCapacity, historyLength),
      fft (std::make_unique<juce::dsp::FFT> (fftOrder)),
      window ((size_t) fftSize),
      leftSpectrum ((size_t) (2 * fftSize), 0.0f),
      rightSpectrum ((size_t) (2 * fftSize), 0.0f)
{
    setOpaque (true); // render fills every pixel with the background first

    // Hann, scaled so that its values add up to fftSize.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    for (const float w : window)
        windowEnergy += (double) w * (double) w;
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    stopTimer();
    hoverHint.release();
}

void StereoMeteringPanel::pushBuffer (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushBuffer (buffer);
}

void StereoMeteringPanel::setSampleRate (double rate)
{
    AudioVisualizerBase::setSampleRate (rate);
}

void StereoMeteringPanel::setHintManager (HintManager* manager)
{
    hoverHint.release();
    hintManager = manager;
}

void StereoMeteringPanel::applyThemeColours()
{
    if (goniometerImage.isValid() && imageBackground != ThemeColours::background)
    {
        goniometerImage.clear (goniometerImage.getBounds(), juce::Colour (ThemeColours::background));
        imageBackground = ThemeColours::background;
    }

    repaint();
}

void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    if (hintManager != nullptr)
        hoverHint = hintManager->push ("DRAG", "Divider resize  |  Gonio  |  Correlation / Octave", hoverPriority);
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&)
{
    hoverHint.release();
}

void StereoMeteringPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = h - belowGoniometer < minGoniometerSection ? minGoniometerSection : std::min (w, h - belowGoniometer);

    goniometerSection = { 0, 0, w, std::min (h, c) };
    correlationSection = { 0, c, w, std::min (correlationHeight, std::max (0, h - c)) };
    octaveSection = { 0, c + correlationHeight, w, std::max (0, h - c - correlationHeight) };

    const int d = std::max (1, std::min (w, c - squareMargin));
    const int gh = goniometerSection.getHeight();
    goniometerArea = { (w - d) / 2, titleHeight + (std::max (0, gh - titleHeight) - d) / 2, d, d };

    rebuildGoniometerImage (false);
}

void StereoMeteringPanel::rebuildGoniometerImage (bool scaleChanged)
{
    const int d = goniometerArea.getWidth();
    if (d <= 0)
        return;

    if (! scaleChanged)
    {
        const float s = juce::Component::getApproximateScaleFactorForComponent (this) * getDisplayScale();
        if (goniometerImage.isValid() && d == imageSize && std::abs (s - imageScale) <= 0.01f)
            return;
        imageScale = s;
    }

    imageSize = d;
    const int p = std::max (1, juce::roundToInt ((float) d * imageScale));
    // RGB: the picture is opaque, so a paint copies it instead of blending it.
    juce::Image fresh (juce::Image::RGB, p, p, true, juce::SoftwareImageType());
    const auto background = juce::Colour (ThemeColours::background);

    {
        juce::Graphics g (fresh);
        g.fillAll (background);
        if (goniometerImage.isValid()) // carry the picture over, stretched
            g.drawImage (goniometerImage, 0, 0, p, p, 0, 0, goniometerImage.getWidth(), goniometerImage.getHeight());
    }

    goniometerImage = fresh;
    imageBackground = background.getARGB();
    juce::Image::BitmapData pixels (goniometerImage, juce::Image::BitmapData::readOnly);
    pictureBefore.resize ((size_t) (pixels.lineStride * pixels.height));
}
