#pragma once

#include "EditorShell.h"
#include "session/Session.h"

#include <functional>

#include "analyzer/SpectrumAnalysis.h"

// The input spectrum strip at the top of the editor: the stereo input's power spectrum on a log
// frequency axis, the four band regions tinted, and the three crossover lines ("cut1" ... "cut3")
// dragged with the mouse. A click in a band region selects that band. Message thread only.
struct CorvanileEditorTestAccess;

namespace corvanile
{
class Spectrum : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Drains the analyzer queue into `left` and `right` (null: discarded), up to `maxSamples`; returns
    // how many samples it wrote.
    using AnalyzerReader = std::function<int (float* left, int maxSamples, float* right)>;

    Spectrum (Session& session, EditorShell& shell, AnalyzerReader readAnalyzer);
    ~Spectrum() override;

    // Called by the editor's timer about 30 times a second: drains the analyzer queue and updates
    // the curve.
    void tick();

    juce::Rectangle<float> plot() const;
    float frequencyX (double hz) const;
    double xFrequency (float px) const;

    // Where band `band`'s name and crossover `k`'s read-out box are drawn: the names along the top of
    // the plot, the boxes along its bottom, so neither covers the other wherever the crossovers are.
    juce::Rectangle<int> bandNameArea (int band) const;
    juce::Rectangle<float> crossoverBox (int k) const;

    const corvanile::SpectrumAnalysis& analysis() const noexcept { return spectrumAnalysis; }
    // The crossover (0 ... 2) being dragged, -1 when none.
    int draggedCrossover() const noexcept { return dragged; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // Tests draw the cached plate straight into a recording context.
    friend struct ::CorvanileEditorTestAccess;

    // The plate layer depends only on the component's size and the pixel scale it is drawn at.
    struct PlateKey
    {
        float pixelScale = 0.0f;
        int width = 0, height = 0;

        bool operator== (const PlateKey& other) const noexcept
        {
            return pixelScale == other.pixelScale && width == other.width && height == other.height;
        }
    };

    corvanile::SpectrumGeometry geometry() const;
    std::array<float, 3> crossovers() const;
    juce::RangedAudioParameter& crossoverParameter (int k) const;
    juce::Rectangle<int> liveArea() const;
    void paintPlate (juce::Graphics&) const;
    void paintBandRegions (juce::Graphics&, const std::array<float, 3>& cuts) const;
    void repaintCrossoverReadouts();

    Session& session;
    EditorShell& shell;
    AnalyzerReader readAnalyzer;
    corvanile::SpectrumAnalysis spectrumAnalysis;
    int dragged = -1;

    // Plate, screen, screws, titles and frequency captions: redrawn only when their key changes.
    juce::Image plateLayer;
    PlateKey plateKey;
    // The crossovers and selected band the strip last showed, so a tick repaints it when they moved.
    std::array<float, 3> shownCrossovers{};
    int shownSelectedBand = -1;
    juce::Path curve, curveArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spectrum)
};
} // namespace corvanile
