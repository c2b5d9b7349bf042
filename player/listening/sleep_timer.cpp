// The sleep timer: after the minutes set, the sound fades out over ten seconds and playback pauses
// (or, with `sleep_exit = 1`, the player ends). It counts on the platform clock, once a second and
// ten times a second while it fades; the fade is the media player's own level on top of the
// volume, so the volume the user set is the one heard again after the pause.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/tracks/loudness.h"
#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kSleepSteps[] = {0, 15, 30, 45, 60, 90, 120};  // minutes; 0: off
constexpr int kSecondsPerMinute = 60;
constexpr int kFadeSeconds = 10;
constexpr int kFadeStepsPerSecond = 10;
constexpr int kLongestSleepMinutes = 24 * 60;

std::uint64_t TicksOf(std::uint64_t seconds) {
  return seconds * fw::TICKS_PER_SECOND;
}

}  // namespace

bool Listening::SetSleep(int minutes) {
  if (minutes < 0 || minutes > kLongestSleepMinutes) return false;
  fw::StopTimer(&sleepTimer_);
  fw::SetSoundFade(1.0f);
  sleepMinutes_ = minutes;
  sleepEndTick_ =
      minutes == 0
          ? 0
          : fw::CurrentTicks() + TicksOf(static_cast<std::uint64_t>(minutes) * kSecondsPerMinute);
  if (minutes != 0) SleepTick();
  return true;
}

void Listening::StepSleep() {
  const int* next = std::upper_bound(std::begin(kSleepSteps), std::end(kSleepSteps), sleepMinutes_);
  SetSleep(next == std::end(kSleepSteps) ? 0 : *next);
  const bool russian = std::strcmp(LangText(TextId::LanguageCode), "ru") == 0;
  std::string text;
  if (sleepMinutes_ == 0) {
    text = russian ? fw::Utf8ToCp1251("Таймер сна выключен") : "Sleep timer off";
  } else {
    text = (russian ? fw::Utf8ToCp1251("Таймер сна: ") : std::string("Sleep in ")) +
           std::to_string(sleepMinutes_) + (russian ? fw::Utf8ToCp1251(" мин") : " min");
  }
  fw::ShowMessage(fw::MESSAGE_NOTICE, text.c_str());
}

int Listening::SleepRemainingSeconds() const {
  if (sleepEndTick_ == 0) return 0;
  const std::uint64_t now = fw::CurrentTicks();
  if (now >= sleepEndTick_) return 0;
  return static_cast<int>((sleepEndTick_ - now + fw::TICKS_PER_SECOND - 1) / fw::TICKS_PER_SECOND);
}

void Listening::SleepTick() {
  Listening& part = Program().listening;
  if (part.sleepEndTick_ == 0) return;
  const std::uint64_t now = fw::CurrentTicks();
  if (now >= part.sleepEndTick_) {
    part.sleepEndTick_ = 0;
    part.sleepMinutes_ = 0;
    if (part.settings_.Switch(SettingKey::SleepExit)) {
      fw::SetSoundFade(1.0f);
      QuitCallbackProc(0);  // as the exit question's "yes"
      // An empty message: the process's handler sees the quit flag and ends it.
      fw::SendMessage(static_cast<int>(Program().process.ProcessId()), fw::MSG_IPC, 0, 0);
      return;
    }
    if (Program().playback.Status() == PlayStatus::Playing)
      RequestAction(Action::TogglePlayback, ActionSource::Remote);
    fw::SetSoundFade(1.0f);  // the pause has silenced it: the next play is at the volume set
    return;
  }
  const std::uint64_t left = part.sleepEndTick_ - now;
  const std::uint64_t fadeTicks = TicksOf(kFadeSeconds);
  int wait = fw::TICKS_PER_SECOND;
  if (left <= fadeTicks) {
    fw::SetSoundFade(static_cast<float>(left) / static_cast<float>(fadeTicks));
    wait = fw::TICKS_PER_SECOND / kFadeStepsPerSecond;
  } else if (left - fadeTicks < static_cast<std::uint64_t>(wait)) {
    wait = static_cast<int>(left - fadeTicks);  // the fade starts on time
  }
  wait = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(wait), left));
  fw::StartTimer(&part.sleepTimer_, std::max(wait, 1), SleepTick);
}

}  // namespace player
