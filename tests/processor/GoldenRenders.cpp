/*
 * Renders each case in a fresh processor with a fixed seed, tempo, sample rate and block size,
 * then reduces the output to text lines that pin it bit for bit. render sets the case's
 * parameters, runs settle on silence, then processes the demonstration phrase plus a silent tail
 * in place. digest cuts that output into stretches and hashes each one, and digestAll joins the
 * cases in their fixed order. The writer program and the tests both go through digestAll and
 * storedFile, so the stored lines and the fresh ones are built the same way.
 */
#include "GoldenRenders.h"

#include "DemoPhrase.h"
#include "PluginProcessor.h"
#include "RenderPlayHead.h"

namespace GoldenRenders
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr double tempoBpm = 120.0;
constexpr int blockSize = 512;
/** Long enough for the first notes and their first echoes at the default time of 500 ms. */
constexpr double inputSeconds = 1.5;
constexpr double tailSeconds = 0.5;
/** Digest granularity: a changed render names the stretch where it first differs. */
constexpr int samplesPerStretch = 4096;
/** A third of the time range: the first echoes fall well inside the render. */
constexpr float baseDelayTime = 0.3f;
/** Long enough for every glide to land on its value. */
constexpr double settledSeconds = 8.0;
/** Any fixed seed: the tape's flutter must be the same in every run. */
constexpr std::int64_t randomSeed = 1234;

// Runs ceil(seconds * sampleRate / blockSize) blocks: 8 s is 384000 samples, so 750 blocks, and 0
// s runs none. The transport reads as stopped meanwhile and as playing afterwards, so the phrase
// always starts with a playing transport.
void settle (juce::AudioProcessor& processor, RenderPlayHead& playHead, double seconds)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    juce::MidiBuffer midi;
    playHead.setPlaying (false);

    for (auto done = 0; done < (int) (seconds * sampleRate); done += blockSize)
    {
        // The buffer is cleared before every block because processBlock writes its output into the
        // same buffer.
        silence.clear();
        processor.processBlock (silence, midi);
    }

    playHead.setPlaying (true);
}

juce::AudioBuffer<float> render (const Case& renderCase)
{
    VantrelDelayAudioProcessor processor;
    // Seeded before anything is processed, so the random sources give the same sequence in every
    // run.
    processor.delay.seedRandomSources (randomSeed);
    // This is set before the case's own settings, so a case that lists timeMs overrides it;
    // "defaults" puts it back to 1.0.
    processor.setParamValue ("timeMs", baseDelayTime);

    for (const auto& [parameterID, value] : renderCase.settings)
        processor.setParamValue (parameterID, value);

    RenderPlayHead playHead (sampleRate, tempoBpm);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto phrase = DemoPhrase::generate (sampleRate);
    const auto inputLength = (int) (inputSeconds * sampleRate);
    // At 48 kHz, 1.5 s and 0.5 s give 72000 input samples and 96000 in all. The last 24000 stay
    // zero so the echoes can ring out.
    const auto totalLength = inputLength + (int) (tailSeconds * sampleRate);
    juce::AudioBuffer<float> output (phrase.getNumChannels(), totalLength);
    output.clear();

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        output.copyFrom (channel, 0, phrase, channel, 0, inputLength);

    juce::MidiBuffer midi;
    settle (processor, playHead, renderCase.settleSeconds);

    for (int start = 0; start < totalLength; start += blockSize)
    {
        const auto length = std::min (blockSize, totalLength - start);
        // The block points into the output's own channel memory at offset start, so the processor
        // overwrites the phrase in place. The 96000 samples make 187 full blocks and a last one of
        // 256.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        // The position counts from 0 at the phrase's first sample, whatever time settling took.
        playHead.setTimeInSamples (start);
        processor.processBlock (block, midi);
    }

    processor.releaseResources();
    // The play head is a local of this function, so the processor is detached from it before it
    // goes out of scope.
    processor.setPlayHead (nullptr);
    return output;
}

/** FNV-1a over the bit patterns of the samples: any change of any sample changes it. */
juce::uint64 hashOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    // This is the FNV-1a 64-bit offset basis; the multiplier below is the FNV 64-bit prime.
    juce::uint64 hash = 0xcbf29ce484222325ULL;

    for (int i = start; i < start + length; ++i)
    {
        // Channels are hashed inside each sample index, so swapping two channels changes the hash.
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            juce::uint32 bits;
            const auto sample = audio.getSample (channel, i);
            // Copying the bits reads the float's exact pattern, so -0.0 and 0.0 hash differently.
            std::memcpy (&bits, &sample, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
            {
                // Each 32-bit pattern is fed lowest byte first.
                hash ^= (bits >> (8 * byte)) & 0xffU;
                hash *= 0x100000001b3ULL;
            }
        }
    }

    return hash;
}
}

const std::vector<Case>& cases()
{
    // Built once, on the first call. This order is the order of the digest lines, so inserting a
    // case shifts every later line of the stored file.
    static const std::vector<Case> all {
        { "normal", {} },
        { "defaults", { { "timeMs", 1.0f } } },
        { "rev-forw", { { "mode", 2.0f } } },
        { "pure-rev", { { "mode", 3.0f } } },
        { "chaos", { { "mode", 4.0f } } },
        { "rev-chaos", { { "mode", 5.0f }, { "echoOffset", 0.3f } } },
        { "rev-chaos-moving", { { "mode", 5.0f }, { "modAmt", 0.3f }, { "tape", 0.5f }, { "spread", 0.4f } } },
        { "frequency", { { "mode", 6.0f }, { "frequencyShift", 0.25f }, { "feedback", 0.7f } } },
        { "pitch", { { "mode", 7.0f }, { "pitchShift", 7.0f }, { "feedback", 0.6f } } },
        { "diffusion", { { "diffAmt", 0.8f }, { "diffSize", 0.6f }, { "diffQuality", 4.0f } } },
        { "diffusion-full", { { "diffAmt", 1.0f }, { "diffSize", 1.0f }, { "diffQuality", 8.0f } } },
        { "diffusion-full-filtered", { { "diffAmt", 0.7f }, { "diffSize", 1.0f }, { "diffQuality", 5.0f }, { "fdbFil", 1.0f }, { "lowCut", 300.0f }, { "highCut", 3000.0f }, { "spread", 0.5f } } },
        { "diffusion-full-ping-pong", { { "diffAmt", 0.9f }, { "diffSize", 1.0f }, { "diffQuality", 3.0f }, { "pipo", 1.0f }, { "spread", 0.7f }, { "modAmt", 0.4f } } },
        { "distortion-pre", { { "distortion", 0.7f }, { "distFunction", 3.0f } } },
        { "distortion-post", { { "distortion", 0.6f }, { "distFunction", 9.0f }, { "postDist", 1.0f } } },
        { "filters-feedback", { { "lowCut", 300.0f }, { "highCut", 3000.0f }, { "lowCutQ", 0.5f }, { "highCutQ", 0.5f }, { "fdbFil", 1.0f } } },
        { "tape-modulation", { { "tape", 0.8f }, { "modAmt", 0.5f }, { "modRate", 0.4f } } },
        { "ping-pong", { { "pipo", 1.0f }, { "spread", 0.7f }, { "pan", -0.3f } } },
        { "mid-side-mono", { { "midSideMode", 1.0f }, { "mono", 1.0f }, { "spread", 0.4f } } },
        { "ducking", { { "duck", 0.8f }, { "duckAttack", 0.2f }, { "duckRelease", 0.7f } } },
        { "tempo-synced", { { "timeMode", 1.0f }, { "timeNrm", 3.0f }, { "feedback", 0.65f }, { "in", 0.125f }, { "out", -0.1f } } },
        { "normal-settled", {}, settledSeconds },
        { "pure-rev-settled", { { "mode", 3.0f } }, settledSeconds },
        { "chaos-settled", { { "mode", 4.0f } }, settledSeconds },
        { "chaos-short-settled", { { "mode", 4.0f }, { "timeMs", 0.002f }, { "feedback", 0.8f } }, settledSeconds },
        { "rev-chaos-settled", { { "mode", 5.0f }, { "echoOffset", 0.3f } }, settledSeconds },
    };
    return all;
}

juce::StringArray digest (const Case& renderCase)
{
    const auto audio = render (renderCase);
    juce::StringArray lines;

    // 96000 samples at 4096 per stretch give 24 stretches, numbered 0 to 23; the last one is 1792
    // samples long.
    for (int start = 0, stretch = 0; start < audio.getNumSamples(); start += samplesPerStretch, ++stretch)
    {
        const auto length = std::min (samplesPerStretch, audio.getNumSamples() - start);
        float sumOfSquares = 0.0f, peak = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto rms = audio.getRMSLevel (channel, start, length);
            // Summing the squared per-channel RMS and dividing by the channel count below gives
            // the RMS over all channels together. Peak is the largest magnitude in any channel.
            sumOfSquares += rms * rms;
            peak = std::max (peak, audio.getMagnitude (channel, start, length));
        }

        lines.add (juce::String (renderCase.name) + " " + juce::String (stretch) + " "
            + juce::String::toHexString ((juce::int64) hashOf (audio, start, length)).paddedLeft ('0', 16) + " "
            + juce::String (std::sqrt (sumOfSquares / (float) audio.getNumChannels()), 6) + " " + juce::String (peak, 6));
    }

    return lines;
}

juce::StringArray digestAll()
{
    juce::StringArray lines;

    for (const auto& renderCase : cases())
        lines.addArray (digest (renderCase));

    return lines;
}

juce::File storedFile (const juce::File& sourceRoot)
{
    // The path is relative to the source root, so the tests and the writer program find the same
    // file from any build folder.
    return sourceRoot.getChildFile ("tests/processor/golden/renders.txt");
}
}
