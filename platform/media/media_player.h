// The media player's inside: the front (handles, events, volume, stream bytes) and the two sinks
// it plays through. The null sink keeps time by the platform clock and decodes only what proves a
// file playable; the device sink decodes on SDL's audio thread and plays through the sound card.
//
// A sink talks to the front only on the loop thread: StreamStarted and StreamEnded post events 4
// and 7 for a handle that is still the current one, so a stopped or replaced track never sends an
// end event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/decoder.h"

namespace fw::media {

class Sink {
 public:
  virtual ~Sink() = default;
  // Starts a stream for `handle` (replacing any other). False when the file does not play.
  virtual bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;                        // quietly: no end event
  virtual void SetPosition(std::int64_t ms) = 0;  // plays on from there, also from pause
  virtual void SetGain(float gain) = 0;
  virtual bool IsDevice() const = 0;
};

std::unique_ptr<Sink> MakeNullSink();
// nullptr (with the reason in *error) when no device can be opened.
std::unique_ptr<Sink> MakeDeviceSink(std::string* error);

// Called by the sinks on the loop thread.
void StreamStarted(std::int16_t handle);
void StreamEnded(std::int16_t handle);
// The stream of a file, probed once and remembered while the file stays the same.
bool ProbeForPlayback(const std::string& hostPath, StreamInfo* info);
// Increases at every reset and sink change: calls queued to the loop before it are void.
std::uint64_t Generation();

// Volume 0..15 as a linear gain: 0 is silent, then even steps of 2 dB up to 1.0 at 15.
float VolumeGain(int volume);

}  // namespace fw::media
