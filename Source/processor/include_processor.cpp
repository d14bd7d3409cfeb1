// The processor's sources are compiled as this one unit: each includes the framework's headers,
// and parsing those once instead of nine times takes most of their compile time off a build.
#include "ParamLayout.cpp"
#include "PluginProcessor.cpp"
#include "ProcessorAudio.cpp"
#include "ProcessorPresets.cpp"
#include "ProcessorRandomise.cpp"
#include "ProcessorSplitTest.cpp"
#include "ProcessorState.cpp"
#include "SpecialParams.cpp"
#include "SplitTestRecords.cpp"
