#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes a VST3 preset file (.vstpreset) with the VST3 SDK's own preset-file
// code: the component state given, for the component class of these four
// words (what DECLARE_CLASS_IID takes). Kept apart from JUCE's headers, which
// do not mix with the SDK's. True when the whole file was written.
bool writeVst3Preset (const std::string& path, const std::uint32_t classId[4], const void* state, std::size_t size);
