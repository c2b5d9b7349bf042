// The media tests' phone: drive 0 holds the small sound files of tests/media/data under
// "0:\Media\", and a listener process records every player event with the tick it arrived at.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/support/test_phone.h"

struct PlayerEvent {
  int handle = 0;
  int code = 0;
  std::uint64_t tick = 0;
};

class MediaPhone : public TestPhone {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plays "0:\Media\<name>" with events to the listener, then runs the loop until idle.
  int Play(const std::string& name);
  // Plays any phone path, split at its last backslash into folder and file.
  int PlayPath(const std::string& phonePath);
  std::vector<PlayerEvent> Events() const;
  std::vector<PlayerEvent> EventsOf(int handle) const;
  // The tick of the handle's event `code`, or -1 when it has not come.
  std::int64_t TickOf(int handle, int code) const;
  // Lets `time` of virtual time pass (rounded to whole ticks), then runs the loop until idle.
  template <class Rep, class Period>
  void Advance(std::chrono::duration<Rep, Period> time) {
    fw::host::Advance(time);
    RunUntilIdle();
  }
  int DurationMs(const std::string& phonePath);

  void WriteMedia(const std::string& name, const std::string& bytes);
  std::string MediaHostPath(const std::string& name);
};

// A 16-bit PCM WAV file of a sine tone.
std::string MakeWav(int rate, int channels, double seconds);
// A Standard MIDI File of one track at `division` ticks per quarter note: `notes` quarter notes at
// 120 bpm, then a tempo change to 60 bpm and `slowNotes` quarter notes more.
std::string MakeMidi(int division, int notes, int slowNotes);
// Ticks of the platform clock that `ms` milliseconds take, rounded up.
fw::Ticks TicksFor(std::int64_t ms);
