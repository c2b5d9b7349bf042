// The MIDI synthesiser module's interface: FluidSynth and the many libraries it brings are loaded
// only when a MIDI file is first played. One exported function gives a table of plain C functions,
// so the module can be loaded with dlopen and checked by its version. The file's timing (length,
// seeking by milliseconds) is read outside the module; the module only renders.
#pragma once

#include <cstddef>

extern "C" {

struct CadenzoSynth;

struct CadenzoSynthApi {
  int version;
  // A synthesiser at `rate` Hz with the sound font and `gain` loaded, playing the Standard MIDI
  // File in `data` (copied); nullptr when any of it fails.
  CadenzoSynth* (*open)(const unsigned char* data, std::size_t size, const char* soundFont,
                        int rate, double gain);
  // Renders `frames` interleaved stereo float frames: 1 rendered, 0 when the file's player has
  // stopped, -1 on an error.
  int (*render)(CadenzoSynth* synth, float* stereo, int frames);
  // Silences every note and moves the file's player to `tick`; 0 on success.
  int (*seek)(CadenzoSynth* synth, int tick);
  void (*close)(CadenzoSynth* synth);
};

constexpr int CADENZO_SYNTH_API_VERSION = 1;
#define CADENZO_SYNTH_ENTRY "cadenzo_synth_api"
#define CADENZO_SYNTH_MODULE_FILE "cadenzo_synth.so"

const CadenzoSynthApi* cadenzo_synth_api(void);
}
