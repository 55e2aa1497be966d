// A target-curve file as the spectrum view loads it, then drawn onto the view's bin grids.
// An accepted curve has a usable grid and finite levels, and written out and read back it is
// the same curve.
#include "FuzzSupport.h"

#include "ui/spectrum/TargetCurveFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ovelin::fuzz::initialiseProcess();
    const ovelin::fuzz::InputCpuBudget budget;

    TargetCurve curve;
    const juce::MemoryBlock bytes (data, size);

    if (TargetCurveFile::parseTargetCurveJson (curve, bytes).failed())
    {
        ovelin::fuzz::require (! curve.loaded && curve.primaryDb.empty(), "a refused curve is cleared");
        return 0;
    }

    ovelin::fuzz::require (curve.numBins >= 1 && curve.numBins <= TargetCurveFile::maxBins
                               && (int) curve.primaryDb.size() == curve.numBins
                               && (int) curve.secondaryDb.size() == curve.numBins,
                           "an accepted curve has one level per bin");

    for (size_t i = 0; i < curve.primaryDb.size(); ++i)
        ovelin::fuzz::require (std::isfinite (curve.primaryDb[i]) && std::isfinite (curve.secondaryDb[i]),
                               "accepted levels are finite");

    // The grids the view can have: the smallest and largest FFT at common rates.
    for (const SpectrumBinLayout view : { SpectrumBinLayout { 256, 44100.0, 129 }, SpectrumBinLayout { 16384, 384000.0, 8193 },
                                          SpectrumBinLayout { 256, 1536000.0, 129 } })
    {
        const auto mapped = TargetCurve::mapLevelsToLayout (curve.primaryDb, curve.fileLayout(), view);
        ovelin::fuzz::require ((int) mapped.size() <= view.numBins, "a mapped curve fits the view's bins");
    }

    TargetCurveFile::Contents contents;
    contents.fftSize = curve.fftSize;
    contents.numBins = curve.numBins;
    contents.sampleRate = curve.sampleRate;
    contents.primaryDb = &curve.primaryDb;
    contents.secondaryDb = &curve.secondaryDb;
    const auto text = TargetCurveFile::writeTargetCurveJson (contents);

    TargetCurve again;
    const juce::MemoryBlock written (text.toRawUTF8(), text.getNumBytesAsUTF8());
    ovelin::fuzz::require (TargetCurveFile::parseTargetCurveJson (again, written).wasOk(), "a written curve reads back");
    ovelin::fuzz::require (again.primaryDb == curve.primaryDb && again.secondaryDb == curve.secondaryDb
                               && again.fftSize == curve.fftSize && again.sampleRate == curve.sampleRate,
                           "write and read give the same curve");
    return 0;
}
