// Track information: the ID3v1 tag of the track under the playlist cursor, read from the last 128
// bytes of its file and shown as label and value lines in a read-only text dialog. Nothing is
// cached and nothing is written. Tag fields carry no terminator: every value is cut at its first
// zero byte and never runs past its own field.
#include <string>

#include "player/core/lang.h"
#include "player/dialogs/dialogs_state.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

InfoState info;

const char* const id3_genres[ID3_GENRE_COUNT] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "A capella",
    "Euro-House",
    "Dance Hall",
    "Goa",
    "Drum & Bass",
    "Club-House",
    "Hardcore",
    "Terror",
    "Indie",
    "BritPop",
    "Afro-Punk",
    "Polsk Punk",
    "Beat",
    "Christian Gangsta Rap",
    "Heavy Metal",
    "Black Metal",
    "Crossover",
    "Contemporary Christian",
    "Christian Rock",
    "Merengue",
    "Salsa",
    "Thrash Metal",
    "Anime",
    "JPop",
    "Synthpop",
};
static_assert(sizeof(id3_genres) / sizeof(id3_genres[0]) == 148, "148 genre names");

namespace {

constexpr int TAG_SIZE = 128;

// Offsets inside the 125 bytes that follow the marker.
constexpr int OFF_TITLE = 0;
constexpr int OFF_ARTIST = 30;
constexpr int OFF_ALBUM = 60;
constexpr int OFF_YEAR = 90;
constexpr int OFF_COMMENT = 94;
constexpr int OFF_ZERO = 122;   // 0 in an ID3v1.1 tag
constexpr int OFF_TRACK = 123;  // ID3v1.1 track number
constexpr int OFF_GENRE = 124;

// The dialog being built: its control queue and the control record reused for every line.
void* build_queue = nullptr;
fw::DialogControl* build_control = nullptr;

void QueueLine(int kind, int flags, int maxLength) {
  fw::DialogControlConstruct(build_control, kind, flags, info.lineText, maxLength);
  fw::DialogQueueAdd(build_queue, build_control, fw::MemAllocAddress());
}

// Value lines of tags other than ID3v1 take this many characters.
constexpr int kLongValue = 128;
constexpr int kLabelLength = 30;

// A label line and the value line of one text field, when the field is not empty.
void AddField(InfoLineSink add, TextId label, const std::string& value, int maxLength) {
  if (value.empty()) return;
  fw::WideFormat(info.lineText, "%t", LangText(label));
  add(1, 0x40, kLabelLength);
  fw::Utf8ToWide(info.lineText, value.c_str(), info.lineText->capacity);
  add(3, 0x40, maxLength);
}

// An ID3v1 field's text up to its first zero byte, in the 8-bit charset.
std::string Id3v1Text(const char* field, int size, fw::EightBitCharset charset) {
  char bytes[31];
  ID3FieldText(bytes, field, size);
  if (charset == fw::EightBitCharset::Windows1251) return fw::Cp1251ToUtf8(bytes);
  std::string utf8;
  for (const char* byte = bytes; *byte != 0; ++byte) {
    auto code = static_cast<unsigned char>(*byte);
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return utf8;
}

// The tag at the end of a file: fills `tag` and returns its valid flag, without a word to the
// user.
int ReadTagQuietly(const WideString* path, ID3v1Tag* tag);

}  // namespace

int ID3FieldText(char* dst, const char* field, int fieldSize) {
  int n = 0;
  while (n < fieldSize && field[n] != 0) {
    dst[n] = field[n];
    ++n;
  }
  dst[n] = 0;
  return n;
}

int ReadID3v1(const WideString* path, ID3v1Tag* tag) {
  if (ReadTagQuietly(path, tag) == 0 && Program().config.ShowPopups())
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::NoTags));
  fw::RequestRedraw();
  return tag->valid;
}

namespace {

int ReadTagQuietly(const WideString* path, ID3v1Tag* tag) {
  // UTF-8 keeps every letter of the file name (the platform takes a valid UTF-8 path as such).
  char* name = static_cast<char*>(fw::MemAlloc(1024));
  fw::WideToUtf8(name, 1024, path);
  fw::MemZero(tag, sizeof(*tag));

  int handle = fw::FileOpen(name, fw::A_BIN, fw::P_WRITE);
  if (handle != -1) {
    int size = fw::FileStat(name);
    // A file shorter than a tag has none: never seek before its start.
    if (size >= TAG_SIZE && fw::FileSeek(handle, size - TAG_SIZE, fw::S_SET) == size - TAG_SIZE &&
        fw::FileRead(handle, tag->marker, 3) == 3 && tag->marker[0] == 'T' &&
        tag->marker[1] == 'A' && tag->marker[2] == 'G') {
      std::uint8_t* rest = static_cast<std::uint8_t*>(fw::MemAlloc(TAG_SIZE - 3));
      fw::MemZero(rest, TAG_SIZE - 3);
      if (fw::FileRead(handle, rest, TAG_SIZE - 3) == TAG_SIZE - 3) {
        tag->valid = 1;
        fw::MemCopy(tag->title, rest + OFF_TITLE, 30);
        fw::MemCopy(tag->artist, rest + OFF_ARTIST, 30);
        fw::MemCopy(tag->album, rest + OFF_ALBUM, 30);
        fw::MemCopy(tag->year, rest + OFF_YEAR, 4);
        if (rest[OFF_ZERO] != 0) {
          fw::MemCopy(tag->comment, rest + OFF_COMMENT, 30);
        } else {
          tag->v11 = 1;
          fw::MemCopy(tag->comment, rest + OFF_COMMENT, 28);
          tag->track = rest[OFF_TRACK];
        }
        tag->genre = rest[OFF_GENRE];
      }
      fw::MemFree(rest);
    }
  }
  if (tag->valid == 0) fw::MemZero(tag, sizeof(*tag));
  if (handle != -1) fw::FileClose(handle);
  fw::MemFree(name);
  return tag->valid;
}

}  // namespace

TrackInfoFields InfoFieldsOfId3v1(const ID3v1Tag& tag, fw::EightBitCharset charset) {
  TrackInfoFields fields;
  fields.fromId3v1 = true;
  fields.title = Id3v1Text(tag.title, 30, charset);
  fields.artist = Id3v1Text(tag.artist, 30, charset);
  fields.album = Id3v1Text(tag.album, 30, charset);
  fields.year = Id3v1Text(tag.year, 4, charset);
  fields.comment = Id3v1Text(tag.comment, tag.v11 != 0 ? 28 : 30, charset);
  if (tag.v11 != 0) fields.track = tag.track;
  if (tag.genre >= 0 && tag.genre < ID3_GENRE_COUNT) fields.genre = id3_genres[tag.genre];
  return fields;
}

TrackInfoFields InfoFieldsOfTags(const fw::TrackTags& tags) {
  TrackInfoFields fields;
  fields.title = tags.title;
  fields.artist = tags.artist;
  fields.album = tags.album;
  fields.year = tags.year;
  fields.comment = tags.comment;
  fields.track = tags.track;
  fields.genre = tags.genre;
  return fields;
}

void BuildInfoLines(const TrackInfoFields& fields, InfoLineSink add) {
  fw::WideFormat(info.lineText, "");
  add(0, 0, 1);

  // ID3v1 fields keep the lengths of their fields.
  const bool id3v1 = fields.fromId3v1;
  AddField(add, TextId::Title, fields.title, id3v1 ? 30 : kLongValue);
  AddField(add, TextId::Artist, fields.artist, id3v1 ? 30 : kLongValue);
  AddField(add, TextId::Album, fields.album, id3v1 ? 30 : kLongValue);
  AddField(add, TextId::Year, fields.year, id3v1 ? 4 : kLongValue);
  AddField(add, TextId::Comment, fields.comment, id3v1 ? 30 : kLongValue);

  if (fields.track != 0) {
    fw::WideFormat(info.lineText, "%t", LangText(TextId::TrackNumber));
    add(1, 0x40, kLabelLength);
    fw::WideFormat(info.lineText, "%i", fields.track);
    add(3, 0x40, kLongValue);
  }
  AddField(add, TextId::Genre, fields.genre, kLongValue);
}

void BuildInfoLines(const ID3v1Tag* tag, InfoLineSink add) {
  BuildInfoLines(InfoFieldsOfId3v1(*tag, TagCharset()), add);
}

void Disp_Info(const TrackInfoFields& fields) {
  void* queue = fw::DialogQueueCreate(fw::MemAllocAddress(), fw::MemFreeAddress());
  fw::DialogControl control;
  fw::DialogControlPrepare(&control);
  // Only one dialog exists at a time; a buffer left by one that never closed is not leaked.
  if (info.lineText != nullptr) fw::WideFree(info.lineText);
  info.lineText = fw::WideAlloc(1024);

  build_queue = queue;
  build_control = &control;
  BuildInfoLines(fields, QueueLine);
  build_queue = nullptr;
  build_control = nullptr;

  patch_header(&info.header);
  patch_input(&info.descriptor);
  fw::TextDialogCreate(&info.descriptor, &info.header, queue, 1, 0);
}

int info_onkey(void*, fw::GuiMessage* message) {
  if (message->kind == fw::MENU_CMD_LEFT) return -1;
  return 0;
}

void info_ghook(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
  if (event == fw::GUI_EVENT_CLOSE && info.lineText != nullptr) {
    fw::WideFree(info.lineText);
    info.lineText = nullptr;
  }
}

namespace {

// The shown track's cover where the skin places its cover box, under the dialog's lines.
void DrawInfoCover() {
  DrawCoverBoxOf(info.coverTrack);
}

}  // namespace

void initItemInfoLangPack() {
  fw::SoftKey* keys = info.softKeys;
  SetSoftKeys(keys, &info.softKeyTable);
  info.header.title = LangText(TextId::TrackInfoTitle);
  info.header.icon = nullptr;
  info.header.last = 0x7FFF;

  fw::TextDialogDescriptor& d = info.descriptor;
  d.style = 1;
  d.onKey = info_onkey;
  d.eventHook = info_ghook;
  d.drawBackdrop = DrawInfoCover;
  d.softkeys = keys;
  d.softkeysTable = &info.softKeyTable;
  const int values[6] = {4, 100, 101, 0, 0, 0x40000000};
  for (int n = 0; n < 6; ++n) d.values[n] = values[n];
}

void ShowID3() {
  const WideString* line = Program().playlists.CursorLine();
  if (line == nullptr) {
    fw::MessageBox(fw::MESSAGE_PLAIN, LangText(TextId::NothingSelected));
    fw::CloseTopDialog(1);
    return;
  }
  std::string path(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  const int length = fw::WideToUtf8(path.data(), path.size(), line);
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  info.coverTrack = path;
  // The ID3v1 tag as always; a file without one shows its other tags in the same lines.
  info.tag = static_cast<ID3v1Tag*>(fw::MemAlloc(sizeof(ID3v1Tag)));
  if (ReadTagQuietly(line, info.tag) != 0) {
    Disp_Info(InfoFieldsOfId3v1(*info.tag, TagCharset()));
  } else if (const fw::TrackTags& tags = Program().screen.Names().TagsOfLine(line); !tags.Empty()) {
    Disp_Info(InfoFieldsOfTags(tags));
  } else if (Program().config.ShowPopups()) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::NoTags));
  }
  fw::RequestRedraw();
  fw::MemFree(info.tag);
  info.tag = nullptr;
  fw::CloseTopDialog(1);
}

void ResetInfoState() {
  if (info.lineText != nullptr) fw::WideFree(info.lineText);
  info = InfoState{};
}

}  // namespace player
