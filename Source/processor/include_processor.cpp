// The processor's sources are compiled as this one unit: each includes the framework's headers,
// and parsing those once instead of nine times takes most of their compile time off a build.
#include "PluginProcessor.cpp"
#include "ParamLayout.cpp"
#include "ProcessorAudio.cpp"
#include "ProcessorState.cpp"
#include "ProcessorSplitTest.cpp"
#include "ProcessorRandomise.cpp"
#include "ProcessorPresets.cpp"
#include "SpecialParams.cpp"
#include "SplitTestRecords.cpp"
