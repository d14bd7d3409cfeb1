#include "PluginProcessor.h"

namespace
{
/** A parameter that takes a uniform value over 0 .. 1, or over -1 .. 1 when bipolar. */
struct ContinuousDraw
{
    const char* parameterID;
    bool bipolar;
};

constexpr ContinuousDraw continuousDraws[] {
    { ParamIDs::tape, false },
    { ParamIDs::diffAmt, false },
    { ParamIDs::diffSize, false },
    { ParamIDs::duck, false },
    { ParamIDs::duckAttack, false },
    { ParamIDs::duckRelease, false },
    { ParamIDs::feedback, false },
    { ParamIDs::modAmt, false },
    { ParamIDs::modRate, false },
    { ParamIDs::timeMs, false },
    { ParamIDs::distortion, false },
    { ParamIDs::spread, true },
    { ParamIDs::echoOffset, false },
    { ParamIDs::frequencyShift, true },
    { ParamIDs::lowCutQ, false },
    { ParamIDs::highCutQ, false },
    { ParamIDs::pan, true },
};

/** Parameters that take any of their whole values. */
constexpr const char* choiceDraws[] { ParamIDs::timeNrm, ParamIDs::timeTrip, ParamIDs::timeDot, ParamIDs::mode,
    ParamIDs::distFunction, ParamIDs::diffQuality };

// Random pitch shifts are upward only (+1 .. +8 semitones) although the range runs from -12.
constexpr int lowestRandomPitchShift = 1;
constexpr int numRandomPitchShifts = 8;

constexpr const char* switchDraws[] { ParamIDs::fdbFil, ParamIDs::postDist, ParamIDs::pipo, ParamIDs::mono, ParamIDs::midSideMode };

// Bounds the search for a high cut above the low cut; a low cut near 20 kHz may leave none.
constexpr int maximumHighCutDraws = 100;
}

void VantrelDelayAudioProcessor::randomizeParameters()
{
    for (const auto& draw : continuousDraws)
    {
        const auto unit = random.nextFloat();
        setParamValue (draw.parameterID, draw.bipolar ? 2.0f * unit - 1.0f : unit);
    }

    const auto& cutoffRange = parameters.getParameterRange (ParamIDs::lowCut);
    const auto lowCut = cutoffRange.convertFrom0to1 (random.nextFloat());
    auto highCut = cutoffRange.convertFrom0to1 (random.nextFloat());

    for (int draws = 1; highCut < lowCut && draws < maximumHighCutDraws; ++draws)
        highCut = cutoffRange.convertFrom0to1 (random.nextFloat());

    setParamValue (ParamIDs::lowCut, lowCut);
    setParamValue (ParamIDs::highCut, highCut);

    const auto drawWholeValue = [this] (const char* parameterID)
    {
        const auto& range = parameters.getParameterRange (parameterID);
        const auto numValues = (int) (range.end - range.start) + 1;
        setParamValue (parameterID, (float) random.nextInt (numValues) + range.start);
    };

    for (const auto* parameterID : choiceDraws)
        drawWholeValue (parameterID);

    setParamValue (ParamIDs::pitchShift, (float) (random.nextInt (numRandomPitchShifts) + lowestRandomPitchShift));

    for (const auto* parameterID : switchDraws)
        setParamValue (parameterID, random.nextBool() ? 1.0f : 0.0f);

    drawWholeValue (ParamIDs::timeMode);
}
