#pragma once

#include "EditorAccess.h"
#include "editor/ConversationPanel.h"
#include "editor/RelationshipEditor.h"

#include <map>
#include <memory>
#include <vector>

namespace soravik::test
{
// Counts, per parameter index, the gestures begun and ended and the value changes it receives.
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    struct Counts
    {
        int begins = 0, ends = 0, changes = 0;
    };

    explicit GestureRecorder (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Counts by parameter identifier, only for parameters that saw any activity.
    std::map<juce::String, Counts> touched() const
    {
        std::map<juce::String, Counts> result;
        for (const auto& [index, count] : counts)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
                result[ranged->getParameterID()] = count;
        return result;
    }

private:
    void parameterValueChanged (int index, float) override { ++counts[index].changes; }
    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? counts[index].begins : counts[index].ends);
    }

    juce::AudioProcessor& processor;
    std::map<int, Counts> counts;
};

// Every parameter's normalised value, to show that an action changed nothing.
inline std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// A processor, its editor, and the editor's conversation panel opened as its button opens it.
struct ConversationPanelFixture : ::testing::Test
{
    using Panel = corvanile::ConversationPanel;

    CorvanileProcessor processor;
    std::unique_ptr<CorvanileEditor> editor = std::make_unique<CorvanileEditor> (processor);
    Panel& panel = named<Panel> (*editor, "conversation_panel");

    ConversationPanelFixture() { named<juce::TextButton> (*editor, "conversation_open").onClick(); }
    ~ConversationPanelFixture() override { editor.reset(); }

    template <typename ComponentType = juce::Component>
    ComponentType& find (const juce::String& name)
    {
        return named<ComponentType> (*editor, name);
    }

    corvanile::RelationshipEditor& relationshipEditor (int band)
    {
        return find<corvanile::RelationshipEditor> ("inline_relationship_" + juce::String (band));
    }

    void set (const juce::String& id, float value) { processor.session().set (id, value); }
    void setBand (int band, const juce::String& name, float value)
    {
        set (corvanile::bandIdentifier (band, name), value);
    }

    // Clears every step of a band's pattern, so it has no notes to take part with.
    void emptyPattern (int band)
    {
        for (int step = 0; step < 32; ++step)
            setBand (band, "s" + juce::String (step), 0.0f);
    }

    // A user's choice in a box, delivered at once instead of through the message loop.
    static void choose (juce::ComboBox& box, int itemId)
    {
        box.setSelectedId (itemId, juce::sendNotificationSync);
    }
};
} // namespace soravik::test
