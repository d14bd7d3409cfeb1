/*
 * Feeds setStateInformation 10000 blocks made by mutating four valid blocks. A mutation either
 * flips up to eight bits, truncates the block, or splices the front of one block onto the tail of
 * another. After each load, loadingState must be cleared, and a block whose text does not parse
 * into a Params root, in any letter case, must change nothing. Saving, loading that save and
 * saving again must each give a block with exactly 46 root attributes and a finite value for every
 * parameter. A fixed seed makes any failing block reproducible by its attempt number.
 */
#include "ProcessorTestHelpers.h"

#include <iostream>

namespace
{
constexpr int blocksToTry = 10000;
constexpr juce::int64 mutationSeed = 5; // a fixed seed makes a failure reproducible
// The header is four bytes of magic number followed by four bytes of length.
constexpr int headerBytes = 8;          // magic number and length in front of the text
constexpr int maximumBitFlips = 8;
// 46 is the 39 record attributes plus the name, id and path for each of the two presets, plus the
// dry/wet lock.
constexpr int extraAttributes = 46;

enum class Mutation
{
    bitFlips,
    truncation,
    splice,
    // count is not a mutation itself; it gives the number of kinds, so that attempt % count cycles
    // through them in turn.
    count
};

/** The valid blocks the mutations start from: a fresh instance, a busy one with side B live,
    an older boolean-child block and one with a lower-case root. */
std::vector<juce::MemoryBlock> validBlocks()
{
    std::vector<juce::MemoryBlock> blocks;
    juce::MemoryBlock block;

    VantrelDelayAudioProcessor fresh;
    fresh.getStateInformation (block);
    blocks.push_back (block);

    VantrelDelayAudioProcessor busy;
    busy.random.setSeed (mutationSeed);
    // Randomising, switching to B and randomising again leaves A's random values in record A and
    // different random values live on B.
    busy.randomizeParameters();
    busy.setParamValue (ParamIDs::splitTestingSide, 1.0f);
    busy.randomizeParameters();
    // Markup characters, quotes and non-ASCII letters in names and paths exercise the escaping of
    // attribute values.
    busy.splitTestRecords.withContents ([&] (auto& records)
        { records.presetA.name = "Wide <Wash> & \"Echo\""; });
    busy.splitTestRecords.withContents ([&] (auto& records)
        { records.presetB.path = "/presets/User/Ünïcode.cvpreset"; });
    busy.splitTestRecords.setDryWetLocked (true);
    busy.getStateInformation (block);
    blocks.push_back (block);

    // This block carries boolean ms and dot children, a b child and a single record attribute, in
    // place of timeMode and splitTestingSide children.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<Params preset_feedback=\"0.7\"><PARAM id=\"ms\" value=\"0\"/>"
                                                            "<PARAM id=\"dot\" value=\"1\"/><PARAM id=\"b\" value=\"1\"/>"
                                                            "<PARAM id=\"feedback\" value=\"0.25\"/></Params>"),
        block);
    blocks.push_back (block);

    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML ("<params presetIdA=\"3\"><PARAM id=\"mode\" value=\"4\"/></params>"), block);
    blocks.push_back (block);

    return blocks;
}

juce::MemoryBlock mutated (const std::vector<juce::MemoryBlock>& blocks, Mutation mutation, juce::Random& random)
{
    // Each mutation starts from one of the four blocks, chosen at random.
    const auto& original = blocks[(size_t) random.nextInt ((int) blocks.size())];
    auto block = original;
    const auto size = (int) block.getSize();

    switch (mutation)
    {
        case Mutation::bitFlips:
            // nextInt (8) gives 0..7, so each block gets between 1 and 8 flips.
            for (int flip = random.nextInt (maximumBitFlips) + 1; flip > 0; --flip)
            {
                // Most flips land in the text, some in the header.
                const auto bit = random.nextInt (size * 8);
                // bit / 8 picks the byte and bit % 8 picks the bit within it. For example, bit 21
                // flips bit 5 of byte 2.
                block[(size_t) (bit / 8)] ^= (char) (1 << (bit % 8));
            }
            break;

        case Mutation::truncation:
            // nextInt (size) keeps between 0 and size - 1 bytes, so every truncation removes at
            // least the last byte.
            block.setSize ((size_t) random.nextInt (size));
            break;

        case Mutation::splice:
        {
            const auto& other = blocks[(size_t) random.nextInt ((int) blocks.size())];
            // A random prefix of this block is followed by the tail of another block from a random
            // offset, so the header's length rarely matches the text that follows.
            block.setSize ((size_t) random.nextInt (size));
            const auto from = random.nextInt ((int) other.getSize());
            block.append (static_cast<const char*> (other.getData()) + from, other.getSize() - (size_t) from);
            break;
        }

        case Mutation::count:
            break;
    }

    return block;
}

/** Whether the framework's container holds text that parses into a root of our tag. */
bool isAcceptable (const juce::MemoryBlock& block)
{
    // A block of 8 bytes or fewer has no room for text after the header.
    if (block.getSize() <= (size_t) headerBytes)
        return false;

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // The tag is compared without regard to case, because the fourth valid block shows that a
    // lower-case root is loaded too.
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("Params");
}

/** A block as this processor writes it: our root, every parameter once with a finite value,
    and the extra attributes with finite numbers. */
::testing::AssertionResult isValidSavedBlock (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml == nullptr || xml->getTagName() != "Params")
        return ::testing::AssertionFailure() << "unreadable block or wrong root";

    // An exact count means that no stray attribute from a mutated block survives into the root the
    // processor writes.
    if (xml->getNumAttributes() != extraAttributes)
        return ::testing::AssertionFailure() << xml->getNumAttributes() << " root attributes";

    for (int index = 0; index < xml->getNumAttributes(); ++index)
        if (xml->getAttributeName (index).startsWith ("preset_") && !std::isfinite (xml->getAttributeValue (index).getDoubleValue()))
            return ::testing::AssertionFailure() << xml->getAttributeName (index) << " not finite";

    for (const auto* parameterID : ParamIDs::all)
    {
        const auto* child = xml->getChildByAttribute ("id", parameterID);

        if (child == nullptr || !std::isfinite (child->getDoubleAttribute ("value")))
            return ::testing::AssertionFailure() << parameterID << " missing or not finite";
    }

    return ::testing::AssertionSuccess();
}
}

TEST (StateRobustness, MutatedBlocksNeverCrashAndRejectedOnesChangeNothing)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto blocks = validBlocks();
    VantrelDelayAudioProcessor processor;
    juce::Random random (mutationSeed);
    int accepted = 0, rejected = 0, rejectedButChanged = 0;

    for (int attempt = 0; attempt < blocksToTry; ++attempt)
    {
        const auto mutation = (Mutation) (attempt % (int) Mutation::count);
        const auto block = mutated (blocks, mutation, random);
        const auto before = describeEverything (processor);

        processor.setStateInformation (block.getData(), (int) block.getSize());
        // loadingState must be cleared on every way out of setStateInformation, including a
        // rejected block.
        ASSERT_FALSE (processor.loadingState.load()) << "block " << attempt;

        if (isAcceptable (block))
        {
            ++accepted;
        }
        else
        {
            ++rejected;

            // A changed state after a rejected block is counted rather than asserted at once, so
            // the final expectation and the printed summary report the total.
            if (describeEverything (processor) != before)
                ++rejectedButChanged;
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        ASSERT_TRUE (isValidSavedBlock (saved)) << "block " << attempt;

        // Loading the processor's own save and saving again checks that a valid save always stays
        // valid.
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        juce::MemoryBlock savedAgain;
        processor.getStateInformation (savedAgain);
        ASSERT_TRUE (isValidSavedBlock (savedAgain)) << "block " << attempt;

        for (const auto* parameterID : ParamIDs::all)
            ASSERT_TRUE (std::isfinite (processor.parameters.getRawParameterValue (parameterID)->load())) << parameterID;
    }

    EXPECT_EQ (rejectedButChanged, 0);
    // Both counts must be above zero, so the mutations reach both the accepting path and the
    // rejecting path.
    EXPECT_GT (accepted, 0);
    EXPECT_GT (rejected, 0);
    std::cout << "State blocks tried: " << blocksToTry << ", accepted: " << accepted << ", rejected: " << rejected
              << ", rejected but changed something: " << rejectedButChanged << std::endl;
}
