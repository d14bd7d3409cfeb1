/*  The editor as hosts open it: through the format wrapper, on a real (private, virtual) X display
    that the test script starts. Each check runs with a settings folder of its own, so the window
    opens at its first-run size and the width it stores can be read back: the plug-in writes the
    width of its own view there, which a JUCE 7.0.5 host cannot ask the view for. */

#include "ConsoleX11.h"
#include "HostAudio.h"
#include "HostCheck.h"
#include "HostEditorWindow.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
using HostAudio::blockSize;
using HostAudio::sampleRate;

constexpr int firstRunWidth = 880, firstRunHeight = 586;
constexpr int smallestWidth = 550, largestWidth = 1500;
constexpr double windowRatio = 1.5;

/** The editor's height for a width: the ratio, truncated. */
int heightFor (int width) { return (int) (width / windowRatio); }

/** The width a host's window gives an editor of this width. JUCE 7.0.5's VST3 wrapper answers a
    host's size check from the editor's fixed ratio in floats and recomputes the width from the
    height (juce_VST3_Wrapper.cpp, JuceVST3Editor::checkSizeConstraint: "adjustWidth = (width /
    height > aspectRatio)", then "width = height * aspectRatio"), and a JUCE host asks it whenever
    its window is resized: 880 x 586 becomes 879 x 586 there. The LV2 wrapper asks the editor's own
    constrainer and keeps the editor's size. */
int shownWidthFor (const CheckContext& context, int width)
{
    return context.plugin.isLv2() ? width : (int) (heightFor (width) * windowRatio);
}

// A turn of the message loop that lets messages, timers and X events be handled.
constexpr int turnMilliseconds = 10;
// Far beyond what a window needs to embed, map and show the plug-in's view, or to store a new size.
constexpr double windowBoundMilliseconds = 20000.0;
constexpr int openingRounds = 10;
constexpr int automationIntervalMilliseconds = 10; // the rate of the industry's validators
constexpr int automationSteps = 8;                 // values per parameter, across its range

// Before main, so before any display connection, whichever suite runs.
const auto xPrepared = (ConsoleX11::prepare(), true);

//==============================================================================
/** Lets messages, timers and X events be handled for a while. */
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Handles messages, timers and X events until the condition holds, up to a bound; returns whether
    it held. The caller judges what it last saw. */
bool pumpMessagesUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + windowBoundMilliseconds;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pumpMessages (turnMilliseconds);
    }

    return true;
}

/** Points the plug-in's settings file at a new, empty folder for the life of a check. */
class FreshSettingsFolder
{
public:
    FreshSettingsFolder()
    {
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshSettingsFolder()
    {
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** Waits, handling messages, until the plug-in's stored width lies within the bounds; returns
        the stored width then, or at the end of the wait. */
    int waitForStoredWidth (int smallest, int largest) const
    {
        auto stored = storedWidth();
        pumpMessagesUntil ([&]
            {
                stored = storedWidth();
                return stored >= smallest && stored <= largest; });
        return stored;
    }

    /** The width the plug-in last stored for its window; 0 when none (it stores only a change). */
    int storedWidth() const
    {
        const auto settings = juce::parseXML (folder.getChildFile ("Corvalen").getChildFile ("Quello.preferences"));

        if (settings == nullptr)
            return 0;

        for (auto* value : settings->getChildIterator())
            if (value->getStringAttribute ("name").equalsIgnoreCase ("width"))
                return value->getIntAttribute ("val");

        return 0;
    }

private:
    const juce::String previous = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const juce::File folder = juce::File::createTempFile ("quello-editor-settings");
};

/** The host's window around the plug-in's editor, waited for until it shows, and closed with a
    turn of the message loop. */
class OpenEditor : public HostEditorWindow
{
public:
    explicit OpenEditor (juce::AudioPluginInstance& instance)
        : HostEditorWindow (instance)
    {
        if (editor != nullptr)
            waitUntilOpen();
    }

    ~OpenEditor()
    {
        if (editor == nullptr)
            return;

        editor.reset();
        pumpMessages (20);
    }

    /** Lets the window embed, map and show the plug-in's view; the caller judges isOpen(). */
    void waitUntilOpen() const
    {
        pumpMessagesUntil ([this]
            { return isOpen(); });
    }

    /** Lets the wrapper settle the host's window at that size; the caller judges the size. */
    void waitForSize (int width, int height) const
    {
        pumpMessagesUntil ([this, width, height]
            { return isOpen() && editor->getWidth() == width && editor->getHeight() == height; });
    }
};

juce::String sizeText (int width, int height) { return juce::String (width) + " x " + juce::String (height); }

bool expectOpen (CheckContext& context, const OpenEditor& window, const juce::String& situation)
{
    return context.expect (window.isOpen(), situation + ": the editor opens and shows");
}

/** Processes blocks of test signal on another thread, as a host's audio thread does, until stopped. */
class AudioThread
{
public:
    // A host's audio thread waits for its device between blocks (a block of 256 at 48 kHz lasts 5.3 ms).
    static constexpr std::chrono::milliseconds pauseBetweenBlocks { 1 };

    explicit AudioThread (juce::AudioPluginInstance& instance)
        : thread ([this, &instance]
            {
                  HostAudio::BlockProcessor processor (instance);
                  juce::AudioBuffer<float> buffer (HostAudio::numChannels, blockSize);
                  juce::Random random (1);

                  while (!stopped)
                  {
                      HostAudio::fillWithTestSignal (buffer, random, 0.5f);
                      processor.process (buffer);
                      finite = finite && HostAudio::isFinite (buffer);
                      ++blocks;
                      std::this_thread::sleep_for (pauseBetweenBlocks);
                  } })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopped = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> stopped { false }, finite { true };
    std::atomic<int> blocks { 0 };

private:
    std::thread thread;
};

//==============================================================================
void checkOpensAtItsFirstRunSize (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    OpenEditor window (context.instance);

    if (!expectOpen (context, window, "a first run"))
        return;

    context.expect (context.instance.hasEditor(), "the plug-in says it has an editor");
    const auto expectedWidth = shownWidthFor (context, firstRunWidth);
    window.waitForSize (expectedWidth, firstRunHeight);
    const auto width = window.editor->getWidth(), height = window.editor->getHeight();
    context.expect (width == expectedWidth && height == firstRunHeight, "the host's window is " + sizeText (expectedWidth, firstRunHeight) + ", got " + sizeText (width, height));
    const auto stored = settings.storedWidth();
    context.expect (stored == 0 || stored == expectedWidth, "the plug-in stores no other width than " + juce::String (expectedWidth) + ", got " + juce::String (stored));
    context.note ("X errors handled so far: " + juce::String (ConsoleX11::errorCount));
}

void checkOpensAndClosesTenTimes (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    double slowestMilliseconds = 0.0, totalMilliseconds = 0.0;

    for (int round = 0; round < openingRounds; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto* editor = context.instance.createEditorIfNeeded();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        slowestMilliseconds = std::max (slowestMilliseconds, elapsed);
        totalMilliseconds += elapsed;

        if (!context.expect (editor != nullptr, "opening " + juce::String (round + 1) + " gives an editor"))
            return;

        OpenEditor window (context.instance);
        expectOpen (context, window, "opening " + juce::String (round + 1));
        context.expect (window.editor.get() == editor, "the host keeps one editor while it is open");
    }

    context.expect (context.instance.getActiveEditor() == nullptr, "no editor left after closing");
    context.note ("creating the editor: " + juce::String (totalMilliseconds / openingRounds, 1) + " ms on average, " + juce::String (slowestMilliseconds, 1) + " ms at worst");
}

void checkOpensWhileAudioRuns (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    AudioThread audio (context.instance);

    for (int round = 0; round < 3; ++round)
    {
        OpenEditor window (context.instance);
        expectOpen (context, window, "while audio runs");
    }

    audio.stop();
    context.expect (audio.blocks > 0, "audio was processed meanwhile");
    context.expect (audio.finite, "the audio stays finite");
}

void checkAutomationWhileOpen (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    AudioThread audio (context.instance);
    OpenEditor window (context.instance);

    if (!expectOpen (context, window, "before automation"))
        return;

    const auto parameters = HostAudio::getPluginParameters (context.instance);

    for (int step = 0; step <= automationSteps; ++step)
    {
        for (auto* parameter : parameters)
        {
            parameter->setValueNotifyingHost ((float) step / automationSteps);
            pumpMessages (automationIntervalMilliseconds);
        }
    }

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    window.waitUntilOpen();
    audio.stop();
    expectOpen (context, window, "after every parameter was automated");
    context.expect (audio.finite, "the audio stays finite");
    context.note (juce::String (parameters.size()) + " parameters automated every " + juce::String (automationIntervalMilliseconds) + " ms, " + juce::String (audio.blocks.load()) + " blocks meanwhile");
}

void checkOpensBeforePreparationAndAfterRelease (CheckContext& context)
{
    FreshSettingsFolder settings;
    {
        OpenEditor window (context.instance);
        expectOpen (context, window, "before the first preparation");
        HostAudio::prepare (context.instance, sampleRate, blockSize);
        window.waitUntilOpen();
        expectOpen (context, window, "when the host prepares the plug-in meanwhile");
    }

    context.instance.releaseResources();
    OpenEditor window (context.instance);
    expectOpen (context, window, "after the host released the resources");
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    window.waitUntilOpen();
    expectOpen (context, window, "when prepared again");
}

void checkResizesThroughTheHost (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    {
        OpenEditor window (context.instance);

        if (!expectOpen (context, window, "before resizing"))
            return;

        const struct
        {
            int askedWidth, smallestAccepted, largestAccepted;
            const char* situation;
        } sizes[] = {
            { 2400, largestWidth, largestWidth, "beyond the largest size" },
            { 300, smallestWidth, smallestWidth, "below the smallest size" },
            { 1000, shownWidthFor (context, 1000), shownWidthFor (context, 1000), "to 1000 wide" },
        };

        for (const auto& size : sizes)
        {
            window.editor->setSize (size.askedWidth, heightFor (size.askedWidth));
            pumpMessages (turnMilliseconds);
            const auto stored = settings.waitForStoredWidth (size.smallestAccepted, size.largestAccepted);
            context.expect (stored >= size.smallestAccepted && stored <= size.largestAccepted,
                juce::String ("resized ") + size.situation + ": the plug-in's view is " + juce::String (size.smallestAccepted) + " to " + juce::String (size.largestAccepted) + " wide, got " + juce::String (stored));
            context.note (juce::String ("resized ") + size.situation + ": the host's window is " + sizeText (window.editor->getWidth(), window.editor->getHeight()) + ", the plug-in's view " + juce::String (stored) + " wide");
        }
    }

    OpenEditor reopened (context.instance);
    expectOpen (context, reopened, "reopened after resizing");
    const auto expectedWidth = shownWidthFor (context, 1000);
    reopened.waitForSize (expectedWidth, heightFor (1000));
    const auto width = reopened.editor->getWidth(), height = reopened.editor->getHeight();
    context.expect (width == expectedWidth && height == heightFor (1000), "the window reopens at the stored size " + sizeText (expectedWidth, heightFor (1000)) + ", got " + sizeText (width, height));
}

/** The host's display scale, through the wrapper's own scale call (VST3's content scale, LV2's
    ui:scaleFactor option), with the host's window kept off the desktop: the plug-in's view is then
    never embedded, so no X window of the host follows its size. (With the window shown, JUCE
    7.0.5's own hosting crashed in about one run in three: its XEmbedComponent posts a call to
    itself for every ConfigureNotify of the embedded window and may be deleted before it runs.) */
void checkFollowsTheHostsDisplayScale (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (context.instance.createEditorIfNeeded());

    if (!context.expect (editor != nullptr, "the plug-in gives an editor"))
        return;

    for (const auto scale : { 1.5f, 2.0f, 1.0f })
    {
        const auto width = juce::roundToInt ((float) firstRunWidth * scale), height = juce::roundToInt ((float) firstRunHeight * scale);
        editor->setScaleFactor (scale);
        pumpMessagesUntil ([&]
            { return editor->getWidth() == width && editor->getHeight() == height; });
        context.expect (editor->getWidth() == width && editor->getHeight() == height,
            "at scale " + juce::String (scale, 1) + " the host's window is " + sizeText (width, height) + ", got " + sizeText (editor->getWidth(), editor->getHeight()));
        context.note ("at scale " + juce::String (scale, 1) + " the host's window is " + sizeText (editor->getWidth(), editor->getHeight()));
    }

    editor.reset();
    pumpMessages (turnMilliseconds);
    const auto stored = settings.storedWidth();
    context.expect (stored == 0 || stored == firstRunWidth, "scaling stores no other width, got " + juce::String (stored));
}

void checkStateRoundTripWhileOpen (CheckContext& context)
{
    FreshSettingsFolder settings;
    HostAudio::prepare (context.instance, sampleRate, blockSize);
    OpenEditor window (context.instance);

    if (!expectOpen (context, window, "before saving"))
        return;

    for (auto* parameter : HostAudio::getPluginParameters (context.instance))
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f);

    // An LV2 plug-in takes host values with a block; the browser marks the preset as modified
    // on its next tick.
    juce::MemoryBlock first, second;
    context.expect (HostAudio::settleUntilStateSteady (context.instance, blockSize, first), "the state settles after the changes");
    context.instance.setStateInformation (first.getData(), (int) first.getSize());
    HostAudio::settleUntil (context.instance, blockSize, [&]
        {
            context.instance.getStateInformation (second);
            return second == first; });

    context.expect (first.getSize() > 0, "the state is not empty");
    context.expect (first == second, "restoring the state while the editor is open and saving again gives the same bytes");
    expectOpen (context, window, "after the round trip");
}
}

const std::vector<NamedCheck>& getEditorChecks()
{
    static const std::vector<NamedCheck> checks {
        { "opensAtItsFirstRunSize", checkOpensAtItsFirstRunSize },
        { "opensAndClosesTenTimes", checkOpensAndClosesTenTimes },
        { "opensWhileAudioRuns", checkOpensWhileAudioRuns },
        { "automationWhileOpen", checkAutomationWhileOpen },
        { "opensBeforePreparationAndAfterRelease", checkOpensBeforePreparationAndAfterRelease },
        { "resizesThroughTheHost", checkResizesThroughTheHost },
        { "followsTheHostsDisplayScale", checkFollowsTheHostsDisplayScale },
        { "stateRoundTripWhileOpen", checkStateRoundTripWhileOpen },
    };
    return checks;
}
