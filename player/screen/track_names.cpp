// The tag cache behind the shown track names. Keys are the lines' texts (the phone paths), so a
// line moved, copied or loaded again finds its entry; an entry is never dropped during a run, and
// the whole cache starts afresh when the 8-bit charset changes with the language pack.
#include "player/screen/track_names.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "player/player.h"

namespace player {

namespace {

// Files read per timer tick while rows wait for their names: a screen's worth.
constexpr std::size_t kReadsPerTick = 6;
constexpr int kReadDelayTicks = 1;
constexpr const char* kRussianLanguageCode = "ru";

struct KnownTrack {
  fw::TrackTags tags;
  std::u16string name;  // tags.DisplayName() as wide text
};

struct TrackNamesState {
  std::unordered_map<std::u16string, KnownTrack> known;
  std::vector<std::u16string> waiting;  // lines to read, in the order rows asked
  std::unordered_map<std::u16string, std::u16string> listedTitles;  // line -> its #EXTINF title
  fw::EightBitCharset charset = fw::EightBitCharset::Latin1;
  fw::TrackTags played;
  Timer readTimer;
};
TrackNamesState names;

const std::u16string kNoName;

// Forgets every entry read in another charset.
void FollowCharset() {
  fw::EightBitCharset charset = TagCharset();
  if (charset == names.charset) return;
  names.known.clear();
  names.waiting.clear();
  names.charset = charset;
}

const KnownTrack& ReadAndKeep(const std::u16string& path) {
  KnownTrack track;
  fw::ReadTrackTags(fw::Utf16ToUtf8(path).c_str(), names.charset, &track.tags);
  track.name = fw::Utf8ToUtf16(track.tags.DisplayName());
  return names.known.insert_or_assign(path, std::move(track)).first->second;
}

void ReadWaiting() {
  std::size_t count = std::min(kReadsPerTick, names.waiting.size());
  for (std::size_t n = 0; n < count; ++n) {
    if (names.known.find(names.waiting[n]) == names.known.end()) ReadAndKeep(names.waiting[n]);
  }
  names.waiting.erase(names.waiting.begin(), names.waiting.begin() + static_cast<long>(count));
  if (!names.waiting.empty()) fw::StartTimer(&names.readTimer, kReadDelayTicks, ReadWaiting);
  fw::RequestRedraw();
}

}  // namespace

fw::EightBitCharset TagCharset() {
  const char* code = LangText(TextId::LanguageCode);
  bool russian = code != nullptr && fw::StrCmp(code, kRussianLanguageCode) == 0;
  return russian ? fw::EightBitCharset::Windows1251 : fw::EightBitCharset::Latin1;
}

const fw::TrackTags& TagsOfLine(const fw::WideString* line) {
  static const fw::TrackTags kNoTags;
  if (line == nullptr) return kNoTags;
  FollowCharset();
  auto found = names.known.find(line->text);
  if (found != names.known.end()) return found->second.tags;
  return ReadAndKeep(line->text).tags;
}

const std::u16string& CachedTagName(const fw::WideString* line) {
  if (line == nullptr) return kNoName;
  FollowCharset();
  auto found = names.known.find(line->text);
  if (found != names.known.end()) return found->second.name;
  if (std::find(names.waiting.begin(), names.waiting.end(), line->text) == names.waiting.end()) {
    names.waiting.push_back(line->text);
  }
  if (fw::IsTimerRunning(&names.readTimer) == 0) {
    fw::StartTimer(&names.readTimer, kReadDelayTicks, ReadWaiting);
  }
  return kNoName;
}

void KeepListedTitle(const std::u16string& line, const std::u16string& title) {
  if (line.empty() || title.empty()) return;
  names.listedTitles.insert_or_assign(line, title);
}

void ShownName(int showNames, const fw::WideString* line, fw::WideString* text) {
  fw::WideFormat(text, "");
  if (line == nullptr) return;
  switch (showNames) {
    case 0: {
      const std::u16string& tagName = CachedTagName(line);
      if (!tagName.empty()) {
        text->text = tagName.substr(0, text->capacity);
        break;
      }
      auto listed = names.listedTitles.find(line->text);
      if (listed != names.listedTitles.end()) {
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

void SetPlayedTrackTags(const fw::WideString* line) {
  names.played = TagsOfLine(line);
}

const fw::TrackTags& PlayedTrackTags() {
  return names.played;
}

void ResetTrackNamesState() {
  fw::StopTimer(&names.readTimer);
  names = TrackNamesState{};
}

}  // namespace player
