#include "HostAudio.h"
#include "HostCheck.h"
#include "HostEditorWindow.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using HostAudio::blockSize;
using HostAudio::sampleRate;

// Values pass through float and text conversions in the wrappers (LV2 exchanges units).
constexpr float valueTolerance = 1.0e-4f;

const juce::String sideName ("Split Testing Side");
const juce::String bypassName ("Bypass All");

/** The parameters one A/B side holds: all but the side selector and the bypass. */
std::vector<juce::AudioProcessorParameter*> getSideParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> result;

    for (auto* parameter : HostAudio::getPluginParameters (instance))
    {
        const auto name = parameter->getName (256);

        if (name != sideName && name != bypassName)
            result.push_back (parameter);
    }

    return result;
}

/** One normalised figure per side parameter, in the host's order. */
template <typename Figure>
std::vector<float> collectSideFigures (juce::AudioPluginInstance& instance, Figure figureOf)
{
    std::vector<float> figures;

    for (auto* parameter : getSideParameters (instance))
        figures.push_back (figureOf (*parameter));

    return figures;
}

std::vector<float> getSideValues (juce::AudioPluginInstance& instance)
{
    return collectSideFigures (instance, [] (const juce::AudioProcessorParameter& p)
        { return p.getValue(); });
}

/** Gives the side parameters values far from their defaults, at the ends of their ranges (the
    only values on every parameter's grid, so the plug-in holds exactly what the host set). The
    two patterns differ in every other parameter. Returns the values set, in the host's order. */
std::vector<float> setSideValues (juce::AudioPluginInstance& instance, int pattern)
{
    std::vector<float> values;
    int index = 0;

    for (auto* parameter : getSideParameters (instance))
    {
        const bool atTop = parameter->getDefaultValue() < 0.5f;
        const bool flipped = pattern == 2 && index++ % 2 == 0;
        values.push_back (atTop != flipped ? 1.0f : 0.0f);
        parameter->setValue (values.back());
    }

    return values;
}

bool valuesMatch (const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return false;

    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs (actual[i] - expected[i]) > valueTolerance)
            return false;

    return true;
}

/** Settles until the condition holds, then until the plug-in has finished what it hands to its
    message thread: after a switch or a restore it announces the other side's values to the host,
    which sends them back with its next block, and an echo still under way when the next switch
    comes would land on the new side. False when the condition does not hold at the end. */
bool settleUntil (juce::AudioPluginInstance& instance, const std::function<bool()>& condition)
{
    if (!HostAudio::settleUntil (instance, blockSize, condition))
        return false;

    juce::MemoryBlock state;
    HostAudio::settleUntilStateSteady (instance, blockSize, state);
    return condition();
}

/** The first difference, for the failure message. */
juce::String describeDifference (juce::AudioPluginInstance& instance, const std::vector<float>& expected)
{
    const auto parameters = getSideParameters (instance);

    for (size_t i = 0; i < parameters.size() && i < expected.size(); ++i)
        if (std::abs (parameters[i]->getValue() - expected[i]) > valueTolerance)
            return "\"" + parameters[i]->getName (256) + "\" is " + juce::String (parameters[i]->getValue()) + ", expected " + juce::String (expected[i]);

    return "no difference";
}

/** An LV2 host owns the values of the parameters' ports: a plug-in tells it of the values a side
    switch brings only through its editor, which writes them to the ports. So for LV2 the editor
    is open meanwhile (on the private display this suite runs on); a VST3 plug-in tells its host
    by itself. */
std::unique_ptr<HostEditorWindow> openEditorWhereNeeded (CheckContext& context, juce::AudioPluginInstance& instance)
{
    if (!context.plugin.isLv2())
        return nullptr;

    auto window = std::make_unique<HostEditorWindow> (instance);
    context.expect (window->isOpen(), "the editor opens");
    return window;
}

bool selectSide (CheckContext& context, juce::AudioPluginInstance& instance, float normalisedSide)
{
    auto* side = HostAudio::findParameter (instance, sideName);

    if (!context.expect (side != nullptr, "a \"Split Testing Side\" parameter"))
        return false;

    side->setValue (normalisedSide);
    return true;
}

std::vector<float> getDefaults (juce::AudioPluginInstance& instance)
{
    return collectSideFigures (instance, [] (const juce::AudioProcessorParameter& p)
        { return p.getDefaultValue(); });
}

/** Settles until the host shows the expected side values; a failure tells the first difference
    it last saw. */
bool expectHostShows (CheckContext& context, juce::AudioPluginInstance& instance, const std::vector<float>& expected, const juce::String& situation)
{
    const auto shown = settleUntil (instance, [&]
        { return valuesMatch (getSideValues (instance), expected); });
    return context.expect (shown, situation + ": " + describeDifference (instance, expected));
}

/** A switch made through the host's own parameter interface: afterwards the host shows the
    values of the side it switched to, and back again. */
void checkSideSwitchReachesTheHost (CheckContext& context)
{
    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    const auto window = openEditorWhereNeeded (context, instance);
    const auto sideA = setSideValues (instance, 1);

    if (!expectHostShows (context, instance, sideA, "the host shows the values it set on A"))
        return;

    // Side B has never been live: it starts from the record defaults, the parameters' defaults.
    const auto defaults = getDefaults (instance);

    if (!selectSide (context, instance, 1.0f))
        return;

    expectHostShows (context, instance, defaults, "after switching to B the host shows B's values");

    selectSide (context, instance, 0.0f);
    expectHostShows (context, instance, sideA, "after switching back to A the host shows A's values");
    instance.releaseResources();
}

/** Both sides survive the host's state round trip through the format wrapper. */
void checkBothSidesSurviveTheState (CheckContext& context)
{
    auto& instance = context.instance;
    HostAudio::prepare (instance, sampleRate, blockSize);
    const auto window = openEditorWhereNeeded (context, instance);
    const auto sideA = setSideValues (instance, 1);

    if (!expectHostShows (context, instance, sideA, "the host shows the values it set on A"))
        return;

    if (!selectSide (context, instance, 1.0f))
        return;

    const auto defaults = getDefaults (instance);
    expectHostShows (context, instance, defaults, "after switching to B the host shows B's values");
    const auto sideB = setSideValues (instance, 2);

    if (!expectHostShows (context, instance, sideB, "the host shows the values it set on B"))
        return;

    juce::MemoryBlock state;
    instance.getStateInformation (state);

    auto second = context.plugin.createInstance();

    if (!context.expect (second != nullptr, "a second instance"))
        return;

    HostAudio::prepare (*second, sampleRate, blockSize);
    const auto secondWindow = openEditorWhereNeeded (context, *second);
    second->setStateInformation (state.getData(), (int) state.getSize());
    expectHostShows (context, *second, sideB, "the restored instance shows side B live");

    selectSide (context, *second, 0.0f);
    expectHostShows (context, *second, sideA, "switching the restored instance to A gives A's stored values");

    second->releaseResources();
    instance.releaseResources();
}
}

const std::vector<NamedCheck>& getSplitTestChecks()
{
    static const std::vector<NamedCheck> checks {
        { "sideSwitchReachesTheHost", checkSideSwitchReachesTheHost },
        { "bothSidesSurviveTheState", checkBothSidesSurviveTheState },
    };

    return checks;
}
