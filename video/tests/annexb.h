// Test helpers: H.264 fixtures split into one access unit (frame) each, as
// the server sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes ReadFileBytes(const std::string& path);

// Splits an Annex B stream at access-unit boundaries: a parameter set, SEI
// or delimiter after a slice, or a slice that starts a picture (first
// macroblock 0) after a slice.
std::vector<Bytes> SplitAccessUnits(const Bytes& stream);

// The fixture of that name from the build tree, split.
std::vector<Bytes> LoadFixture(const std::string& name);
