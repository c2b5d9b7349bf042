// The tag cache behind the shown track names (see track_names.h).
#include "player/screen/track_names.h"

#include <algorithm>

#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// Files read per timer tick while rows wait for their names: a screen's worth.
constexpr std::size_t kReadsPerTick = 6;
// Delay in ticks before each batch of waiting reads.
constexpr int kReadDelayTicks = 1;
constexpr const char* kRussianLanguageCode = "ru";

}  // namespace

// A null language code counts as not Russian.
fw::EightBitCharset TagCharset() {
  const char* code = LangText(TextId::LanguageCode);
  bool russian = code != nullptr && fw::StrCmp(code, kRussianLanguageCode) == 0;
  return russian ? fw::EightBitCharset::Windows1251 : fw::EightBitCharset::Latin1;
}

// Called before each lookup, so a language change drops the cache and the queue before any name is
// looked up in the new charset; listed titles and the played track's tags stay.
void TrackNames::FollowCharset() {
  fw::EightBitCharset charset = TagCharset();
  if (charset == charset_) return;
  known_.clear();
  waiting_.clear();
  charset_ = charset;
}

// insert_or_assign replaces an entry for the same path; the returned reference stays valid until
// the map is cleared, since unordered_map rehashing keeps element references.
const TrackNames::KnownTrack& TrackNames::ReadAndKeep(const std::u16string& path) {
  KnownTrack track;
  fw::ReadTrackTags(fw::Utf16ToUtf8(path).c_str(), charset_, &track.tags);
  track.name = fw::Utf8ToUtf16(track.tags.DisplayName());
  return known_.insert_or_assign(path, std::move(track)).first->second;
}

// Takes at most kReadsPerTick from the front, skipping lines read meanwhile through TagsOfLine: 14
// waiting lines are read 6, 6 and 2 over three ticks.
void TrackNames::ReadWaiting() {
  std::size_t count = std::min(kReadsPerTick, waiting_.size());
  for (std::size_t n = 0; n < count; ++n) {
    if (known_.find(waiting_[n]) == known_.end()) ReadAndKeep(waiting_[n]);
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(count));
  if (!waiting_.empty()) {
    fw::StartTimer(&readTimer_, kReadDelayTicks, [] { Program().screen.Names().ReadWaiting(); });
  }
  // Redrawn after every batch so the rows pick up the names just read.
  fw::RequestRedraw();
}

// Unlike CachedTagName this reads the file at once on a miss.
const fw::TrackTags& TrackNames::TagsOfLine(const fw::WideString* line) {
  if (line == nullptr) return noTags_;
  FollowCharset();
  auto found = known_.find(line->text);
  if (found != known_.end()) return found->second.tags;
  return ReadAndKeep(line->text).tags;
}

const std::u16string& TrackNames::CachedTagName(const fw::WideString* line) {
  if (line == nullptr) return noName_;
  FollowCharset();
  auto found = known_.find(line->text);
  if (found != known_.end()) return found->second.name;
  // A line is queued once, however many times its row is drawn before it is read.
  if (std::find(waiting_.begin(), waiting_.end(), line->text) == waiting_.end()) {
    waiting_.push_back(line->text);
  }
  // Started only when idle, so repeated draws do not keep pushing the read back.
  if (fw::IsTimerRunning(&readTimer_) == 0) {
    fw::StartTimer(&readTimer_, kReadDelayTicks, [] { Program().screen.Names().ReadWaiting(); });
  }
  return noName_;
}

void TrackNames::KeepListedTitle(const std::u16string& line, const std::u16string& title) {
  if (line.empty() || title.empty()) return;
  listedTitles_.insert_or_assign(line, title);
}

// The text is emptied first, so a null line or a setting outside 0..3 shows nothing.
void TrackNames::ShownName(int showNames, const fw::WideString* line, fw::WideString* text) {
  fw::WideFormat(text, "");
  if (line == nullptr) return;
  switch (showNames) {
    case 0: {
      const std::u16string& tagName = CachedTagName(line);
      // A read track whose display name is empty falls through as well, to its listed title or
      // file name.
      if (!tagName.empty()) {
        // Names are cut to the text's capacity.
        text->text = tagName.substr(0, text->capacity);
        break;
      }
      auto listed = listedTitles_.find(line->text);
      if (listed != listedTitles_.end()) {
        text->text = listed->second.substr(0, text->capacity);
      } else {
        FullpathToFilename(line, text);
      }
      break;
    }
    case 1:
      fw::WideCopy(text, line);
      break;
    case 2:
      FullpathToFilename(line, text);
      break;
    case 3:
      FullpathToFile(line, text);
      break;
    default:
      break;
  }
}

// Copies the tags, reading the file now if needed; a null line gives the empty noTags_.
void TrackNames::SetPlayedTrackTags(const fw::WideString* line) {
  played_ = TagsOfLine(line);
}

// The read timer is stopped before the object holding it is replaced by a fresh one.
void TrackNames::Reset() {
  fw::StopTimer(&readTimer_);
  *this = TrackNames{};
}

}  // namespace player
