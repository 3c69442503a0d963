#pragma once
// Included once by each target that runs a pure codec. Such a target makes
// many small allocations per input, and recording each one's call stack costs
// more than the codec itself; a finding's input, run again with
// ASAN_OPTIONS=malloc_context_size=30, shows where its memory came from.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }
