// The spectrum view's axis labels in the editor as the user sees them: at the smallest and the
// largest editor, with the side column at its widest, at UI scale 1 and 1.5, on both frequency
// scales, with the default and the widest level range, whole and split. No label's glyph box
// overlaps another's, and each curve area keeps a readable scale.
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorTestSupport.h"

namespace
{
using editortest::EditorFixture;

struct SpectrumAxisLabels : EditorFixture
{
};

std::vector<AxisLabel> levelLabelsIn (const std::vector<AxisLabel>& labels, float top, float bottom)
{
    std::vector<AxisLabel> result;
    for (const auto& l : labels)
        if (l.area.getX() < 10.0f && l.area.getCentreY() >= top - 0.5f && l.area.getCentreY() <= bottom + 0.5f)
            result.push_back (l);
    return result;
}

bool has (const std::vector<AxisLabel>& labels, const char* text)
{
    return std::any_of (labels.begin(), labels.end(), [&] (const AxisLabel& l) { return l.text == text; });
}
} // namespace

TEST_F (SpectrumAxisLabels, NoTwoLabelsOverlapAtAnySizeScaleRangeOrSplit)
{
    struct Size { int width, height; bool sideColumn; };
    for (const auto size : { Size { 1100, 600, false }, Size { 1100, 600, true }, Size { 2200, 1200, false } })
        for (const float scale : { 1.0f, 1.5f })
        {
            editortest::clearSettings();
            saveEditorSize (size.width, size.height);
            saveUiScale (scale);
            saveMeteringPanelLayout (320, size.sideColumn);
            auto& e = open();
            auto& view = e.getSpectrumView();
            ASSERT_EQ (e.getWidth(), EditorGeometry::scaled (size.width, scale));

            for (const int frequencyScale : { 0, 1 })
                for (const auto& range : { std::pair { -90.0f, 3.0f }, std::pair { -130.0f, 10.0f } })
                    for (const bool split : { false, true })
                    {
                        SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height) + (size.sideColumn ? " side column" : "")
                                      + " scale " + juce::String (scale) + " frequency scale " + juce::String (frequencyScale)
                                      + " range " + juce::String (range.first) + ".." + juce::String (range.second)
                                      + (split ? " split" : " whole"));
                        view.setFrequencyScale (frequencyScale);
                        view.setDbRange (range.first, range.second);
                        view.setSplitView (split);
                        view.rebuildBackground();
                        const auto& labels = view.getAxisLabels();

                        for (size_t i = 0; i < labels.size(); ++i)
                            for (size_t j = i + 1; j < labels.size(); ++j)
                                EXPECT_FALSE (labels[i].ink.intersects (labels[j].ink))
                                    << labels[i].text << " " << labels[i].ink.toString() << " and " << labels[j].text << " " << labels[j].ink.toString();

                        // Each curve area keeps its 0 dB and its bottom label, or its scale is
                        // no scale; all frequency labels stay.
                        const auto plot = view.getPlotBounds();
                        const int areas = split ? 2 : 1;
                        const float areaHeight = plot.getHeight() / (float) areas;
                        for (int a = 0; a < areas; ++a)
                        {
                            const float top = plot.getY() + areaHeight * (float) a;
                            const auto inArea = levelLabelsIn (labels, top, top + areaHeight);
                            EXPECT_TRUE (has (inArea, "0")) << "area " << a;
                            EXPECT_GE (inArea.size(), 5u) << "area " << a;
                        }
                        EXPECT_TRUE (has (levelLabelsIn (labels, plot.getY(), plot.getBottom()), range.first == -90.0f ? "-90" : "-130"));
                        const size_t frequencyLabels = frequencyScale == 0 ? 11u : 10u;
                        EXPECT_EQ (labels.size() - levelLabelsIn (labels, plot.getY(), plot.getBottom()).size(), frequencyLabels);
                    }
            close();
        }
}

// Where there is room every label in range is drawn: the default editor, whole view, default
// range shows -90 to +3.
TEST_F (SpectrumAxisLabels, WithRoomEveryLabelInRangeIsDrawn)
{
    auto& view = open().getSpectrumView();
    view.setSplitView (false);
    view.rebuildBackground();
    juce::StringArray texts;
    for (const auto& l : view.getAxisLabels())
        if (l.area.getX() < 10.0f)
            texts.add (l.text);
    EXPECT_EQ (texts.joinIntoString (" "), "-90 -80 -70 -60 -50 -40 -30 -20 -10 -6 -3 0 +3");
}
