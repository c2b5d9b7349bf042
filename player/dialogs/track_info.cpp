// Track information: the ID3v1 tag of the track under the playlist cursor, read from the last 128
// bytes of its file and shown as label and value lines in a read-only text dialog. Nothing is
// cached and nothing is written. Tag fields carry no terminator: every value is cut at its first
// zero byte and never runs past its own field.
#include "player/dialogs/dialogs_state.h"
#include "player/player.h"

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
  fw::DialogControlConstruct(build_control, kind, flags, info.ws_info, maxLength);
  fw::DialogQueueAdd(build_queue, build_control, fw::MemAllocAddress());
}

// A label line and the value line of one text field, when the field's first byte is not 0.
void AddField(InfoLineSink add, TextId label, const char* field, int size, int maxLength) {
  if (field[0] == 0) return;
  fw::WideFormat(info.ws_info, "%t", lgp(label));
  add(1, 0x40, 30);
  char text[31];
  ID3FieldText(text, field, size);
  fw::WideFormat(info.ws_info, "%t", text);
  add(3, 0x40, maxLength);
}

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
  if (tag->valid == 0) {
    fw::MemZero(tag, sizeof(*tag));
    if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::NoTags));
  }
  if (handle != -1) fw::FileClose(handle);
  fw::MemFree(name);
  fw::RequestRedraw();
  return tag->valid;
}

void BuildInfoLines(const ID3v1Tag* tag, InfoLineSink add) {
  fw::WideFormat(info.ws_info, "");
  add(0, 0, 1);

  AddField(add, TextId::Title, tag->title, 30, 30);
  AddField(add, TextId::Artist, tag->artist, 30, 30);
  AddField(add, TextId::Album, tag->album, 30, 30);
  AddField(add, TextId::Year, tag->year, 4, 4);
  AddField(add, TextId::Comment, tag->comment, tag->v11 != 0 ? 28 : 30, 30);

  if (tag->v11 != 0 && tag->track != 0) {
    fw::WideFormat(info.ws_info, "%t", lgp(TextId::TrackNumber));
    add(1, 0x40, 30);
    fw::WideFormat(info.ws_info, "%i", static_cast<int>(tag->track));
    add(3, 0x40, 128);
  }
  if (tag->genre >= 0 && tag->genre < ID3_GENRE_COUNT) {
    fw::WideFormat(info.ws_info, "%t", lgp(TextId::Genre));
    add(1, 0x40, 30);
    fw::WideFormat(info.ws_info, "%t", id3_genres[tag->genre]);
    add(3, 0x40, 128);
  }
}

void Disp_Info(const ID3v1Tag* tag) {
  void* queue = fw::DialogQueueCreate(fw::MemAllocAddress(), fw::MemFreeAddress());
  fw::DialogControl control;
  fw::DialogControlPrepare(&control);
  // Only one dialog exists at a time; a buffer left by one that never closed is not leaked.
  if (info.ws_info != nullptr) fw::WideFree(info.ws_info);
  info.ws_info = fw::WideAlloc(1024);

  build_queue = queue;
  build_control = &control;
  BuildInfoLines(tag, QueueLine);
  build_queue = nullptr;
  build_control = nullptr;

  patch_header(&info.info_header);
  patch_input(&info.info_desc);
  fw::TextDialogCreate(&info.info_desc, &info.info_header, queue, 1, 0);
}

int info_onkey(void*, fw::GuiMessage* message) {
  if (message->kind == fw::MENU_CMD_LEFT) return -1;
  return 0;
}

void info_ghook(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
  if (event == fw::GUI_EVENT_CLOSE && info.ws_info != nullptr) {
    fw::WideFree(info.ws_info);
    info.ws_info = nullptr;
  }
}

void inp_locret() {}

void initItemInfoLangPack() {
  fw::SoftKey* keys = info.info_softkeys;
  SetSoftKeys(keys, &info.info_skt);
  info.info_header.title = lgp(TextId::TrackInfoTitle);
  info.info_header.icon = nullptr;
  info.info_header.last = 0x7FFF;

  fw::TextDialogDescriptor& d = info.info_desc;
  d.style = 1;
  d.onKey = info_onkey;
  d.eventHook = info_ghook;
  d.locret = inp_locret;
  d.softkeys = keys;
  d.softkeysTable = &info.info_skt;
  const int values[6] = {4, 100, 101, 0, 0, 0x40000000};
  for (int n = 0; n < 6; ++n) d.values[n] = values[n];
}

void ShowID3() {
  int pl = store.CurrentPlaylist;
  WideString* line = nullptr;
  if (pl >= 0 && pl < PLAYLIST_COUNT && store.LineCount[pl] != 0 && store.CurrentTrack[pl] != 0) {
    line = GetCurrentTrack();
  }
  if (line == nullptr) {
    fw::MessageBox(0, lgp(TextId::NothingSelected));
    fw::CloseTopDialog(1);
    return;
  }
  info.MainTag = static_cast<ID3v1Tag*>(fw::MemAlloc(sizeof(ID3v1Tag)));
  if (ReadID3v1(line, info.MainTag) != 0) Disp_Info(info.MainTag);
  fw::MemFree(info.MainTag);
  info.MainTag = nullptr;
  fw::CloseTopDialog(1);
}

void ResetInfoState() {
  if (info.ws_info != nullptr) fw::WideFree(info.ws_info);
  info = InfoState{};
}

}  // namespace player
