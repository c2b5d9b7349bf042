// The MIDI synthesiser module: FluidSynth with a General MIDI sound font. The player's clock is
// the synthesiser's own sample count, so rendering is exactly as fast as it is read.
#include "platform/media/synth_module/synth_module.h"

#include <fluidsynth.h>

#include <mutex>

// Three handles, each made from the one before it (synth from settings, player from synth); any
// may still be null when Close gets the struct.
struct CadenzoSynth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
};

namespace {

// Clears the log function for all five FluidSynth levels, once per process however many
// synthesisers are opened.
void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

// Frees in the reverse order of making: the player is stopped and deleted before the synth it
// drives, and the settings last.
void Close(CadenzoSynth* synth) {
  if (synth == nullptr) return;
  if (synth->player) {
    fluid_player_stop(synth->player);
    delete_fluid_player(synth->player);
  }
  if (synth->synth) delete_fluid_synth(synth->synth);
  if (synth->settings) delete_fluid_settings(synth->settings);
  delete synth;
}

// Every failure hands the half-built struct to Close, which skips the null handles, so nothing
// leaks and the caller gets nullptr.
CadenzoSynth* Open(const unsigned char* data, std::size_t size, const char* soundFont, int rate,
                   double gain) {
  QuietLibrary();
  auto* made = new CadenzoSynth;
  made->settings = new_fluid_settings();
  if (!made->settings) {
    Close(made);
    return nullptr;
  }
  fluid_settings_setnum(made->settings, "synth.sample-rate", rate);
  fluid_settings_setnum(made->settings, "synth.gain", gain);
  fluid_settings_setstr(made->settings, "player.timing-source", "sample");
  // With the synth's own locking off, its calls must not come from two threads at once.
  fluid_settings_setint(made->settings, "synth.threadsafe-api", 0);
  made->synth = new_fluid_synth(made->settings);
  if (!made->synth || fluid_synth_sfload(made->synth, soundFont, 1) == FLUID_FAILED) {
    Close(made);
    return nullptr;
  }
  made->player = new_fluid_player(made->synth);
  if (!made->player || fluid_player_add_mem(made->player, data, size) != FLUID_OK ||
      fluid_player_play(made->player) != FLUID_OK) {
    Close(made);
    return nullptr;
  }
  return made;
}

int Render(CadenzoSynth* synth, float* stereo, int frames) {
  if (fluid_player_get_status(synth->player) != FLUID_PLAYER_PLAYING) return 0;
  // Left goes to the even slots and right to the odd ones of the same buffer (offsets 0 and 1,
  // step 2), giving interleaved stereo.
  return fluid_synth_write_float(synth->synth, frames, stereo, 0, 2, stereo, 1, 2) == FLUID_OK ? 1
                                                                                               : -1;
}

int Seek(CadenzoSynth* synth, int tick) {
  // A player that has reached the end is set playing again, so Render does not return 0 after the
  // jump.
  if (fluid_player_get_status(synth->player) != FLUID_PLAYER_PLAYING)
    fluid_player_play(synth->player);
  fluid_synth_all_notes_off(synth->synth, -1);
  return fluid_player_seek(synth->player, tick) == FLUID_OK ? 0 : -1;
}

// The functions must follow the struct's field order: version, open, render, seek, close.
const CadenzoSynthApi kApi = {CADENZO_SYNTH_API_VERSION, Open, Render, Seek, Close};

}  // namespace

// C linkage and default visibility let dlsym find this by the name in CADENZO_SYNTH_ENTRY.
extern "C" __attribute__((visibility("default"))) const CadenzoSynthApi* cadenzo_synth_api(void) {
  return &kApi;
}
