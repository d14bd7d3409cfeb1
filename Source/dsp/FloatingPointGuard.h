#pragma once

// The engine's forms (one channel, two channels side by side, vector lanes) and its reference
// give the same output to the bit only while no multiply and add fuse and nothing reorders the
// arithmetic: the build sets this definition right next to -ffp-contract=off. A build that
// drops one (another toolchain file, a link-time or -march build) stops here.
#if !defined(QUELLO_NO_FP_CONTRACTION) || QUELLO_NO_FP_CONTRACTION != 1
#error "The engine needs -ffp-contract=off with QUELLO_NO_FP_CONTRACTION=1 (Source/dsp/CMakeLists.txt)"
#endif

#if defined(__FAST_MATH__)
#error "The engine must not be built with fast-math: its forms would no longer agree to the bit"
#endif
