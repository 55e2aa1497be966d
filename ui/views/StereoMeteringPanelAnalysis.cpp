// StereoMeteringPanel: the analysis of each timer tick (message thread): the goniometer plot,
// the overall correlation and the correlation per octave band.
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/ThemeColours.h"

#include <cmath>

namespace
{
constexpr juce::uint8 fadeAlpha = 38;     // each tick with audio fades the picture by this much
constexpr int plottedSamples = 1024;      // the newest samples drawn per tick ...
constexpr int plotStride = 4;             // ... every fourth of them: 256 points
constexpr float plotReach = 0.88f;        // full scale reaches this fraction of the half width
// The splat of one point over its 3 x 3 pixels, as weights out of 255 (0.15, 0.45, 1 rounded
// the way Colour::interpolatedWith rounds them).
constexpr int splatAmounts[3][3] = { { 38, 115, 38 }, { 115, 255, 115 }, { 38, 115, 38 } };

constexpr double silenceGuard = 1e-10;    // below this the overall correlation target is 0
constexpr double bandEnergyGuard = 1e-9;  // a band quieter than this has correlation target 0
constexpr float correlationKeep = 0.85f;  // per-tick smoothing of the overall correlation
constexpr float bandEdgeLow = 0.70710677f, bandEdgeHigh = 1.4142135f; // half an octave either side
constexpr float bandTauCycles = 6.0f;     // a band settles over about six periods of its centre ...
constexpr float minBandTau = 0.05f, maxBandTau = 0.3f; // ... within these limits, seconds
} // namespace

void StereoMeteringPanel::processNewAudio (int numNewSamples)
{
    if (numNewSamples <= 0)
        return;

    if (goniometerImage.isValid())
        plotGoniometer();

    updateCorrelation();
    updateOctaveCorrelation (numNewSamples);
}

void StereoMeteringPanel::plotGoniometer()
{
    const auto background = juce::Colour (ThemeColours::background);

    {
        juce::Graphics g (goniometerImage);
        if (imageBackground != background.getARGB())
        {
            g.fillAll (background);
            imageBackground = background.getARGB();
        }
        g.fillAll (background.withAlpha (fadeAlpha));
    }

    // The picture is opaque (filled with the opaque theme background), so its stored,
    // premultiplied pixels equal their colours and a tween of the raw pixel toward the dot
    // is exactly JUCE's Colour::interpolatedWith.
    const auto dot = juce::Colour (ThemeColours::primaryTrace).getPixelARGB();
    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    const int length = fifo.getHistoryLength();
    const int m = std::min (plottedSamples, length);
    const int first = (length + (fifo.getHistoryWritePosition() - m) % length) % length;

    const int wi = goniometerImage.getWidth();
    const int hi = goniometerImage.getHeight();
    const float k = plotReach * (float) wi / 2.0f;

    juce::Image::BitmapData pixels (goniometerImage, juce::Image::BitmapData::readWrite);

    for (int v = 0; v < m; v += plotStride)
    {
        const int index = (first + v) % length;
        const float l = left[(size_t) index];
        const float r = right[(size_t) index];

        // Side across (left signal toward the "L" at the left end), mid up.
        const int x = juce::roundToInt ((float) wi / 2.0f + (r - l) / 2.0f * k);
        const int y = juce::roundToInt ((float) hi / 2.0f - (l + r) / 2.0f * k);

        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= wi || py >= hi)
                    continue;

                auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (px, py));
                const int amount = splatAmounts[dy + 1][dx + 1];
                if (amount >= 255)
                    pixel->set (dot);
                else
                    pixel->tween (dot, (juce::uint32) amount);
            }
        }
    }
}

void StereoMeteringPanel::updateCorrelation()
{
    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    double sLL = 0.0, sRR = 0.0, sLR = 0.0;

    for (size_t i = 0; i < left.size(); ++i)
    {
        const double l = left[i], r = right[i];
        sLL += l * l;
        sRR += r * r;
        sLR += l * r;
    }

    const double q = std::sqrt (sLL * sRR);
    const float target = q < silenceGuard ? 0.0f : (float) std::clamp (sLR / q, -1.0, 1.0);
    correlation = correlation * correlationKeep + target * (1.0f - correlationKeep);
}

StereoMeteringPanel::BinSpan StereoMeteringPanel::getBandBins (int band) const noexcept
{
    const float binWidth = (float) sampleRate / (float) fftSize;
    const float fc = bandCentres[(size_t) band];
    return { std::max (1, juce::roundToInt (fc * bandEdgeLow / binWidth)),
             std::min (fftSize / 2, juce::roundToInt (fc * bandEdgeHigh / binWidth)) };
}

void StereoMeteringPanel::updateOctaveCorrelation (int numNewSamples)
{
    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    const int wp = fifo.getHistoryWritePosition();

    // The newest fftSize samples, oldest first (the ring from wp to its end, then from its
    // start), windowed; the upper halves are the transform's work space.
    const int tail = fftSize - wp;
    for (int i = 0; i < fftSize; ++i)
    {
        const auto index = (size_t) (i < tail ? wp + i : i - tail);
        leftSpectrum[(size_t) i] = window[(size_t) i] * left[index];
        rightSpectrum[(size_t) i] = window[(size_t) i] * right[index];
    }
    std::fill (leftSpectrum.begin() + fftSize, leftSpectrum.end(), 0.0f);
    std::fill (rightSpectrum.begin() + fftSize, rightSpectrum.end(), 0.0f);

    fft->performRealOnlyForwardTransform (leftSpectrum.data(), true);
    fft->performRealOnlyForwardTransform (rightSpectrum.data(), true);

    const double seconds = (double) numNewSamples / std::max (sampleRate, 1.0);
    const float dt = seconds > 0.0 ? (float) seconds : 0.0f;
    const double scale = 2.0 / (windowEnergy * (double) fftSize);

    for (size_t band = 0; band < bandCentres.size(); ++band)
    {
        const float fc = bandCentres[band];
        const auto bins = getBandBins ((int) band);
        double eL = 0.0, eR = 0.0, cross = 0.0;

        for (int j = bins.first; j <= bins.last; ++j)
        {
            const double lr = leftSpectrum[(size_t) (2 * j)], li = leftSpectrum[(size_t) (2 * j + 1)];
            const double rr = rightSpectrum[(size_t) (2 * j)], ri = rightSpectrum[(size_t) (2 * j + 1)];
            eL += lr * lr + li * li;
            eR += rr * rr + ri * ri;
            cross += lr * rr + li * ri;
        }

        const float g = (eL * scale > bandEnergyGuard && eR * scale > bandEnergyGuard)
                      ? (float) std::clamp (cross / std::sqrt (eL * eR), -1.0, 1.0)
                      : 0.0f;
        const float tau = std::clamp (bandTauCycles / fc, minBandTau, maxBandTau);
        octaveCorrelation[band] += (1.0f - std::exp (-dt / tau)) * (g - octaveCorrelation[band]);
    }
}
