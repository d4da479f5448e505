// Which copy of the voice renderer runs: on x86-64 one built for processors with AVX2 and FMA
// (x86-64-v3), where the processor has them, else the default one. Both give the same samples.
#pragma once

enum class VoiceBuild { Default, X86_64_V3 };

// Any thread, real-time safe.
bool VoiceBuildSupported(VoiceBuild build);
VoiceBuild ActiveVoiceBuild();

// For tests and benchmarks, not while a block renders: the copy that later blocks run. One that
// the processor cannot run is refused (false) and the active copy stays.
bool SelectVoiceBuild(VoiceBuild build);
