// Track information (track_info.h): the ID3v1 tag is read from the last 128 bytes of the file.
// Tag fields carry no terminator: every value is cut at its first zero byte and never runs past
// its own field.
#include "player/dialogs/track_info.h"

#include <string>

#include "player/core/lang.h"
#include "player/dialogs/menus.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

const char* const ID3_GENRES[ID3_GENRE_COUNT] = {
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
static_assert(sizeof(ID3_GENRES) / sizeof(ID3_GENRES[0]) == 148, "148 genre names");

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

// The line buffer's size in characters.
constexpr int kLineChars = 1024;
// Value lines of tags other than ID3v1 take this many characters.
constexpr int kLongValue = 128;
constexpr int kLabelLength = 30;

// A label line and the value line of one text field, when the field is not empty.
void AddField(const InfoLineSink& add, WideString* line, TextId label, const std::string& value,
              int maxLength) {
  if (value.empty()) return;
  fw::WideFormat(line, "%t", LangText(label));
  add(fw::DialogLineKind::Label, line, kLabelLength);
  fw::Utf8ToWide(line, value.c_str(), line->capacity);
  add(fw::DialogLineKind::Value, line, maxLength);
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
  if (tag.genre >= 0 && tag.genre < ID3_GENRE_COUNT) fields.genre = ID3_GENRES[tag.genre];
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

TrackInfo::~TrackInfo() {
  if (lineText_ != nullptr) fw::WideFree(lineText_);
}

void TrackInfo::BuildLines(const TrackInfoFields& fields, const InfoLineSink& add) {
  if (lineText_ == nullptr) lineText_ = fw::WideAlloc(kLineChars);
  WideString* line = lineText_;
  fw::WideFormat(line, "");
  add(fw::DialogLineKind::Plain, line, 1);

  // ID3v1 fields keep the lengths of their fields.
  const bool id3v1 = fields.fromId3v1;
  AddField(add, line, TextId::Title, fields.title, id3v1 ? 30 : kLongValue);
  AddField(add, line, TextId::Artist, fields.artist, id3v1 ? 30 : kLongValue);
  AddField(add, line, TextId::Album, fields.album, id3v1 ? 30 : kLongValue);
  AddField(add, line, TextId::Year, fields.year, id3v1 ? 4 : kLongValue);
  AddField(add, line, TextId::Comment, fields.comment, id3v1 ? 30 : kLongValue);

  if (fields.track != 0) {
    fw::WideFormat(line, "%t", LangText(TextId::TrackNumber));
    add(fw::DialogLineKind::Label, line, kLabelLength);
    fw::WideFormat(line, "%i", fields.track);
    add(fw::DialogLineKind::Value, line, kLongValue);
  }
  AddField(add, line, TextId::Genre, fields.genre, kLongValue);
}

void TrackInfo::BuildLines(const ID3v1Tag& tag, const InfoLineSink& add) {
  BuildLines(InfoFieldsOfId3v1(tag, TagCharset()), add);
}

void TrackInfo::Open(const TrackInfoFields& fields) {
  void* queue = fw::DialogQueueCreate(fw::MemAllocAddress(), fw::MemFreeAddress());
  fw::DialogControl control;
  fw::DialogControlPrepare(&control);
  // Only one dialog exists at a time; a buffer left by one that never closed is not leaked.
  if (lineText_ != nullptr) fw::WideFree(lineText_);
  lineText_ = fw::WideAlloc(kLineChars);

  // The control record is reused for every line; the queue keeps what it needs of each.
  BuildLines(fields,
             [queue, &control](fw::DialogLineKind kind, const WideString* text, int maxLength) {
               // The empty first line carries no flags, every text line the text flags.
               const int flags = kind == fw::DialogLineKind::Plain ? 0 : fw::DIALOG_LINE_FLAGS_TEXT;
               fw::DialogControlConstruct(&control, static_cast<int>(kind), flags, text, maxLength);
               fw::DialogQueueAdd(queue, &control, fw::MemAllocAddress());
             });

  PlaceTitleBar(&header_);
  PlaceDialogBody(&descriptor_);
  fw::OpenTextDialog(&descriptor_, &header_, queue);
}

void TrackInfo::NoteClosed() {
  if (lineText_ != nullptr) fw::WideFree(lineText_);
  lineText_ = nullptr;
}

namespace {

int OnInfoKey(void*, fw::GuiMessage* message) {
  if (message->kind == fw::MENU_CMD_LEFT) return fw::TEXT_DIALOG_KEY_CLOSES;
  return 0;
}

void OnInfoEvent(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
  if (event == fw::GUI_EVENT_CLOSE) Program().trackInfo.NoteClosed();
}

// The shown track's cover where the skin places its cover box, under the dialog's lines.
void DrawInfoCover() {
  DrawCoverBoxOf(Program().trackInfo.CoverTrack());
}

}  // namespace

void TrackInfo::LoadTexts() {
  SetSoftKeys(softKeys_, &softKeyTable_);
  header_.title = LangText(TextId::TrackInfoTitle);
  header_.icon = nullptr;
  header_.last = fw::MENU_HEADER_LAST_STANDARD;

  fw::SetTextDialogLook(&descriptor_);
  descriptor_.onKey = OnInfoKey;
  descriptor_.eventHook = OnInfoEvent;
  descriptor_.drawBackdrop = DrawInfoCover;
  descriptor_.softkeys = softKeys_;
  descriptor_.softkeysTable = &softKeyTable_;
}

void TrackInfo::ShowOfCursorLine() {
  const WideString* line = Program().playlists.CursorLine();
  if (line == nullptr) {
    fw::MessageBox(fw::MESSAGE_PLAIN, LangText(TextId::NothingSelected));
    fw::CloseTopDialog(fw::CLOSE_TOP_DIALOG_STANDARD);
    return;
  }
  std::string path(static_cast<std::size_t>(fw::Utf8Length(line)) + 1, '\0');
  const int length = fw::WideToUtf8(path.data(), path.size(), line);
  path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  coverTrack_ = path;
  // The ID3v1 tag as always; a file without one shows its other tags in the same lines.
  ID3v1Tag tag;
  if (ReadTagQuietly(line, &tag) != 0) {
    Open(InfoFieldsOfId3v1(tag, TagCharset()));
  } else if (const fw::TrackTags& tags = Program().screen.Names().TagsOfLine(line); !tags.Empty()) {
    Open(InfoFieldsOfTags(tags));
  } else if (Program().config.ShowPopups()) {
    fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::NoTags));
  }
  fw::RequestRedraw();
  fw::CloseTopDialog(fw::CLOSE_TOP_DIALOG_STANDARD);
}

void TrackInfo::Reset() {
  NoteClosed();
  header_ = fw::MenuHeader{};
  for (fw::SoftKey& key : softKeys_) key = fw::SoftKey{};
  softKeyTable_ = fw::SoftKeysTable{};
  descriptor_ = fw::TextDialogDescriptor{};
  coverTrack_.clear();
}

}  // namespace player
