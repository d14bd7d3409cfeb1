#include "PictureTest.h"

#include "PluginProcessor.h"
#include "editor/dBMeter.h"

namespace
{
struct RateCase
{
    double framesPerSecond;
    float release;
    int holdFrames;
    float initialFallSpeed;
    float fallAcceleration;
};

// The table of the meter's values at each refresh rate, worked out by hand: at 144 Hz the step
// is 1/240 = 0.0041667 and the factor 1.2 ^ (5 / 12) = exp (5 / 12 x ln 1.2) = 1.0789273.
const RateCase rates[] = {
    { 30.0, 0.02f, 30, 0.002f, 1.44f },
    { 60.0, 0.01f, 60, 0.001f, 1.2f },
    { 144.0, 0.0041667f, 144, 0.00041667f, 1.0789273f },
};

struct MeterAtRate
{
    explicit MeterAtRate (double framesPerSecond)
    {
        meter.getValue = [this]
        { return input; };
        meter.setRefreshRate (framesPerSecond);
    }

    void frames (int count, float value)
    {
        input = value;
        for (int i = 0; i < count; ++i)
            meter.update();
    }

    CV::PeakValueMeter meter;
    float input = 0.0f;
};
}

TEST (MeterBallistics, SpeedsPerFrameFollowTheRefreshRate)
{
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (juce::String (rate.framesPerSecond) + " Hz");
        MeterAtRate m (rate.framesPerSecond);

        EXPECT_NEAR (m.meter.release.current, rate.release, 1e-7f);
        EXPECT_EQ ((int) m.meter.holdFrames.current, rate.holdFrames);
        EXPECT_NEAR (m.meter.initialFallSpeed.current, rate.initialFallSpeed, 1e-8f);
        EXPECT_NEAR (m.meter.fallAcceleration.current, rate.fallAcceleration, 1e-6f);
    }
}

TEST (MeterBallistics, OneSecondOfFramesMovesAsMuchAtEveryRate)
{
    // In one second the bar falls 0.6 of full scale, the line holds, and the fall speed of the
    // line grows by 1.2 ^ 60, whatever the number of frames the second is cut into.
    const auto growthPerSecond = std::pow (1.2, 60.0);

    for (const auto& rate : rates)
    {
        SCOPED_TRACE (juce::String (rate.framesPerSecond) + " Hz");
        const MeterAtRate m (rate.framesPerSecond);

        EXPECT_NEAR (m.meter.release.current * rate.framesPerSecond, 0.6, 1e-5);
        EXPECT_NEAR (m.meter.initialFallSpeed.current * rate.framesPerSecond, 0.06, 1e-6);
        EXPECT_EQ ((int) m.meter.holdFrames.current, (int) rate.framesPerSecond);
        EXPECT_NEAR (std::pow ((double) m.meter.fallAcceleration.current, rate.framesPerSecond) / growthPerSecond, 1.0, 1e-3);
    }
}

TEST (MeterBallistics, InstantRiseLinearFallHeldPeakThenAcceleratingFall)
{
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (juce::String (rate.framesPerSecond) + " Hz");
        MeterAtRate m (rate.framesPerSecond);

        m.frames (1, 0.8f);
        EXPECT_FLOAT_EQ (m.meter.level, 0.8f);
        EXPECT_FLOAT_EQ (m.meter.peak, 0.8f);

        m.frames (1, 0.0f);
        EXPECT_FLOAT_EQ (m.meter.level, 0.8f - rate.release);

        m.frames (rate.holdFrames - 2, 0.0f);
        EXPECT_FLOAT_EQ (m.meter.peak, 0.8f) << "still held after " << rate.holdFrames - 1 << " frames";

        m.frames (1, 0.0f);
        const auto firstDrop = 0.8f - m.meter.peak;
        EXPECT_NEAR (firstDrop, rate.initialFallSpeed, 1e-6f);

        const auto before = m.meter.peak;
        m.frames (1, 0.0f);
        EXPECT_NEAR ((before - m.meter.peak) / firstDrop, rate.fallAcceleration, 1e-3f);
    }
}

TEST (MeterBallistics, TheMotionInSecondsIsTheSameAtEveryRate)
{
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (juce::String (rate.framesPerSecond) + " Hz");
        MeterAtRate m (rate.framesPerSecond);
        m.frames (1, 1.0f);

        // Half a second of silence: the bar has fallen 0.3, the line has not moved.
        m.frames ((int) (rate.framesPerSecond / 2.0), 0.0f);
        EXPECT_NEAR (m.meter.level, 0.7f, 1e-3f);
        EXPECT_FLOAT_EQ (m.meter.peak, 1.0f);

        // A second later the line has been falling for half a second, ever faster, and has
        // met the bar: from there it rides the bar down, held at each new height.
        m.frames ((int) rate.framesPerSecond, 0.0f);
        EXPECT_NEAR (m.meter.level, 0.1f, 1e-3f);
        EXPECT_LT (m.meter.peak, 0.5f);
        EXPECT_GE (m.meter.peak, m.meter.level);
    }
}

TEST (MeterBallistics, AHigherLevelResetsTheHoldAndOddInputsAreClamped)
{
    MeterAtRate m (60.0);
    m.frames (1, 0.5f);
    m.frames (50, 0.0f);
    m.frames (1, 0.9f);
    m.frames (59, 0.0f);
    EXPECT_FLOAT_EQ (m.meter.peak, 0.9f);

    struct Case
    {
        float input;
        float level;
    };

    const Case cases[] = { { 1.7f, 1.0f }, { -0.5f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f } };

    for (const auto& row : cases)
    {
        MeterAtRate fresh (60.0);
        fresh.frames (1, row.input);
        EXPECT_FLOAT_EQ (fresh.meter.level, row.level) << "input " << row.input;
    }
}

//==============================================================================
using LevelMeter = PictureTest;

TEST_F (LevelMeter, BarFollowsTheAccentUnderAScaleCutOutInTheBackground)
{
    VantrelDelayAudioProcessor processor;
    processor.setParamValue (ParamIDs::mode, 4.0f);
    PeakLevel level;
    level.raiseTo (1.0f);
    dBMeter meter (processor, level);
    meter.setBounds (0, 0, 34, 302);
    meter.meter.update();

    EXPECT_EQ (meter.innerBounds, juce::Rectangle<int> (5, 15, 24, 272));

    const auto picture = paint (meter, 34, 302);
    const juce::Colour text (0xff0d1f2d), background (0xfff1f1f1), chaos (0xffffa400);

    EXPECT_PIXEL (picture, 3, 150, text);           // frame beside the bar
    EXPECT_PIXEL (picture, 7, 120, chaos);          // full bar in the chaos accent
    EXPECT_PIXEL (picture, 20, 151.5f, background); // the -6 tick
    EXPECT_PIXEL (picture, 20, 219.5f, background); // the -12 tick
}
