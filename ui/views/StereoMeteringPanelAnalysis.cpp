// StereoMeteringPanel: the analysis of each timer tick (message thread): the goniometer plot,
// the overall correlation and the correlation per octave band.
#include "ui/views/StereoMeteringPanel.h"

#include "ui/look/ReadoutText.h"
#include "ui/look/ThemeColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
constexpr juce::uint8 fadeAlpha = 38;     // each tick with audio fades the picture by this much
constexpr int plottedSamples = 1024;      // the newest samples drawn per tick ...
constexpr int plotStride = 4;             // ... every fourth of them: 256 points
constexpr float plotReach = 0.88f;        // full scale reaches this fraction of the half width
// The splat of one point over its 3 x 3 pixels, as weights out of 255 (0.15, 0.45, 1 rounded
// the way Colour::interpolatedWith rounds them).
constexpr int splatAmounts[3][3] = { { 38, 115, 38 }, { 115, 255, 115 }, { 38, 115, 38 } };

constexpr int letterOverhang = 6;         // the axis letters reach this far beyond the square

constexpr double silenceGuard = 1e-10;    // below this the overall correlation target is 0
constexpr double bandEnergyGuard = 1e-9;  // a band quieter than this has correlation target 0
constexpr float correlationKeep = 0.85f;  // per-tick smoothing of the overall correlation
constexpr float bandEdgeLow = 0.70710677f, bandEdgeHigh = 1.4142135f; // half an octave either side
constexpr float bandTauCycles = 6.0f;     // a band settles over about six periods of its centre ...
constexpr float minBandTau = 0.05f, maxBandTau = 0.3f; // ... within these limits, seconds
} // namespace

void StereoMeteringPanel::timerCallback()
{
    if (pendingSampleRate.load() <= 0.0)
        analyse (fifo.drainToHistory());

    AudioVisualizerBase::timerCallback();
}

void StereoMeteringPanel::processNewAudio (int numNewSamples)
{
    analyse (numNewSamples);
}

void StereoMeteringPanel::analyse (int numNewSamples)
{
    if (numNewSamples <= 0)
        return;

    if (goniometerImage.isValid() && plotGoniometer())
        repaint (goniometerRepaintArea());

    const auto before = barsShown();
    updateCorrelation();
    updateOctaveCorrelation (numNewSamples);
    const auto after = barsShown();

    if (after.correlation != before.correlation || after.correlationText != before.correlationText)
        repaint (correlationSection);
    if (after.bands != before.bands)
        repaint (octaveSection);
}

bool StereoMeteringPanel::BarsShown::operator== (const BarsShown& other) const noexcept
{
    return correlation == other.correlation && correlationText == other.correlationText && bands == other.bands;
}

juce::String StereoMeteringPanel::correlationText (float correlation)
{
    return ReadoutText::fixed (correlation, 2);
}

StereoMeteringPanel::BarsShown StereoMeteringPanel::barsShown() const
{
    // Within the dead zone only the value text shows; a band shows while its bar is more than
    // half a pixel long (the same tests the drawing makes).
    BarsShown shown;
    shown.correlation = std::abs (correlation) > correlationDeadZone ? correlation : 0.0f;
    shown.correlationText = correlationText (correlation);

    int h = octaveSection.getHeight();
    h -= std::min (h, titleHeight); // title row
    h -= std::min (h, titleHeight); // label row
    const int bh = std::max (0, h - 4);
    for (size_t i = 0; i < shown.bands.size(); ++i)
    {
        const float v = std::clamp (octaveCorrelation[i], -1.0f, 1.0f);
        shown.bands[i] = std::abs (v) * (float) bh / 2.0f > minBarLength ? v : 0.0f;
    }

    return shown;
}

juce::Rectangle<int> StereoMeteringPanel::goniometerRepaintArea() const noexcept
{
    // The axis letters reach 6 px beyond the square.
    return goniometerArea.expanded (letterOverhang);
}

bool StereoMeteringPanel::plotGoniometer()
{
    const auto background = juce::Colour (ThemeColours::background);
    juce::Image::BitmapData pixels (goniometerImage, juce::Image::BitmapData::readWrite);

    // The picture as it was, to tell afterwards whether this tick changed it: once silence has
    // settled, the fade's rounding keeps every pixel where it is and the dots land on
    // themselves, and the section need not repaint.
    const auto bytes = (size_t) (pixels.lineStride * pixels.height);
    jassert (pictureBefore.size() == bytes);
    std::memcpy (pictureBefore.data(), pixels.getLinePointer (0), bytes);

    const int wi = pixels.width;
    const int hi = pixels.height;

    // The picture is opaque RGB: blending onto it and tweening toward the dot give the same
    // values as on opaque ARGB pixels (JUCE's fill of the image and Colour::interpolatedWith).
    auto pixelAt = [&pixels] (int x, int y) { return reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y)); };

    if (imageBackground != background.getARGB())
    {
        const auto fill = background.getPixelARGB();
        for (int y = 0; y < hi; ++y)
            for (int x = 0; x < wi; ++x)
                pixelAt (x, y)->set (fill);
        imageBackground = background.getARGB();
    }

    // The fade: the background at alpha 38 blended over every pixel. Each channel's result
    // depends on that channel alone, so a table per channel, made by the same blend, does it.
    const auto fade = background.withAlpha (fadeAlpha).getPixelARGB();
    std::array<std::array<juce::uint8, 256>, 3> faded; // by byte position within a pixel
    for (int c = 0; c < 256; ++c)
    {
        juce::PixelRGB p;
        p.setARGB (0xff, (juce::uint8) c, (juce::uint8) c, (juce::uint8) c);
        p.blend (fade);
        const auto* result = reinterpret_cast<const juce::uint8*> (&p);
        for (size_t b = 0; b < faded.size(); ++b)
            faded[b][(size_t) c] = result[b];
    }

    // JUCE's blend is "the source's premultiplied channel plus the old channel times
    // (256 - alpha) / 256", which a loop over whole rows of bytes does many pixels at a time.
    // The tables are the reference: where that arithmetic does not give them (another JUCE
    // blend), the tables do the fade.
    constexpr int keep = 256 - fadeAlpha;
    bool arithmetic = pixels.pixelStride == (int) faded.size();
    for (size_t b = 0; b < faded.size() && arithmetic; ++b)
        for (int c = 0; c < 256 && arithmetic; ++c)
            arithmetic = faded[b][(size_t) c] == std::min (255, faded[b][0] + ((c * keep) >> 8));

    if (arithmetic)
    {
        const auto rowBytes = (size_t) (wi * pixels.pixelStride);
        bool addCurrent = fadeAdd.size() == rowBytes;
        for (size_t b = 0; b < faded.size() && addCurrent; ++b)
            addCurrent = fadeAdd[b] == faded[b][0];

        if (! addCurrent)
        {
            fadeAdd.resize (rowBytes);
            for (size_t i = 0; i < rowBytes; ++i)
                fadeAdd[i] = faded[i % 3][0];
        }

        const auto* add = fadeAdd.data();
        for (int y = 0; y < hi; ++y)
        {
            auto* line = pixels.getLinePointer (y);
            for (size_t i = 0; i < rowBytes; ++i)
                line[i] = (juce::uint8) std::min (255, add[i] + ((line[i] * keep) >> 8));
        }
    }
    else
    {
        for (int y = 0; y < hi; ++y)
        {
            auto* line = pixels.getLinePointer (y);
            for (int x = 0; x < wi; ++x, line += pixels.pixelStride)
                for (size_t b = 0; b < faded.size(); ++b)
                    line[b] = faded[b][line[b]];
        }
    }

    const auto dot = juce::Colour (ThemeColours::primaryTrace).getPixelARGB();
    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    const int length = fifo.getHistoryLength();
    const int m = std::min (plottedSamples, length);
    const int first = (length + (fifo.getHistoryWritePosition() - m) % length) % length;
    const float k = plotReach * (float) wi / 2.0f;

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

                auto* pixel = pixelAt (px, py);
                const int amount = splatAmounts[dy + 1][dx + 1];
                if (amount >= 255)
                    pixel->set (dot);
                else
                    pixel->tween (dot, (juce::uint32) amount);
            }
        }
    }

    return std::memcmp (pictureBefore.data(), pixels.getLinePointer (0), bytes) != 0;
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
