// The media player's inside: the front (handles, events, volume, stream bytes) and the three
// sinks it plays through. The null sink keeps time by the platform clock and decodes only what
// proves a file playable; the device sink plays through the sound card and the capture sink into
// a WAV file, both fed by the playback engine's decoder thread.
//
// A sink talks to the front only on the loop thread: StreamStarted and StreamEnded post events 4
// and 7 for a handle that is still the current one, so a stopped or replaced track never sends an
// end event. The engine's sinks tell the end a little before the last sound is heard; a track
// started in answer (PlayFile after a natural end, with nothing cut since) joins it gaplessly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/decoder.h"

namespace fw::media {

struct EngineNote;

class Sink {
 public:
  virtual ~Sink() = default;
  // Starts a stream for `handle`. Without `join` it replaces any other; with it, it follows the
  // track that has just ended on its own without a gap. `trackGain` (linear) levels this track's
  // sound alone, on top of the volume. False when the file does not play.
  virtual bool Start(const std::string& hostPath, std::int16_t handle, StreamInfo* info, bool join,
                     float trackGain) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;                        // quietly: no end event
  virtual void SetPosition(std::int64_t ms) = 0;  // plays on from there, also from pause
  virtual void SetGain(float gain) = 0;
  // Faster or slower with the pitch kept; sinks that make no sound keep their time as it is.
  virtual void SetSpeed(float /*speed*/) {}
  virtual bool IsDevice() const = 0;
  virtual bool IsCapture() const { return false; }
  // Falls silent for good; the device is left for the process's exit to close.
  virtual void LeaveDeviceToExit() {}
  // Times the output found nothing ready while a track was playing.
  virtual std::uint64_t Underruns() const { return 0; }
  // How far into the track of `handle` the sound heard is, in milliseconds; -1 when unknown.
  virtual std::int64_t PlayedMs(std::int16_t /*handle*/) { return -1; }
};

std::unique_ptr<Sink> MakeNullSink();
// nullptr (with the reason in *error) when no device can be opened. The sound server's own
// sink when one answers and no other SDL driver is asked for, else SDL's device.
std::unique_ptr<Sink> MakeDeviceSink(std::string* error);
// nullptr (with the reason in *error) when no sound server answers.
std::unique_ptr<Sink> MakeServerSink(std::string* error);
// nullptr (with the reason in *error) when the file cannot be written.
std::unique_ptr<Sink> MakeCaptureSink(const std::string& wavPath, std::string* error);

// Called by the sinks on the loop thread.
void StreamStarted(std::int16_t handle);
void StreamEnded(std::int16_t handle);
// The sound went (the sound server quit): the current track holds, and its caller is told. Called
// again for a track started or resumed while it is away.
void SoundLost();
// The sound is back: the caller of a held track is told, and may resume it.
void SoundBack();
// A note of the playback engine, on the loop thread; notes of an epoch before `currentEpoch`
// belong to sound that has been cut and are dropped.
void DeliverNote(const EngineNote& note, std::uint64_t currentEpoch);
// The exact length of a file, found after it started: MediaInfo tells it from now on.
void StreamLengthKnown(const std::string& hostPath, std::int64_t ms);
// The stream of a file, probed once and remembered while the file stays the same.
bool ProbeForPlayback(const std::string& hostPath, StreamInfo* info);
// Increases at every reset and sink change: calls queued to the loop before it are void.
std::uint64_t Generation();

// Volume 0..15 as a linear gain: 0 is silent, then even steps of 2 dB up to 1.0 at 15.
float VolumeGain(int volume);

}  // namespace fw::media
